#include "i_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// The permissions a plain new file gets under the process's umask.
mode_t NewFileMode() {
	const mode_t mask = umask(0);
	umask(mask);
	return 0666 & ~mask;
}

}  // namespace

bool I_WriteAll(int fd, const void* bytes, size_t size) {
	const auto* data = static_cast<const char*>(bytes);
	while (size > 0) {
		const ssize_t n = write(fd, data, size);
		if (n < 0 && errno == EINTR) continue;
		if (n < 0) return false;
		if (n == 0) {
			errno = EIO;
			return false;
		}
		data += n;
		size -= static_cast<size_t>(n);
	}
	return true;
}

bool I_WriteFileAtomically(const std::string& path, const void* data, size_t size, std::string* error) {
	const auto fail = [&](const char* reason) {
		*error = "cannot write " + path + ": " + reason;
		return false;
	};
	// Renaming over a device or a directory would replace it, not write to it.
	struct stat existing {};
	const bool exists = stat(path.c_str(), &existing) == 0;
	if (exists && !S_ISREG(existing.st_mode)) return fail("not a regular file");
	// A file written anew keeps its permissions; a new one gets the usual.
	const mode_t mode = exists ? existing.st_mode & 07777 : NewFileMode();

	const size_t slash = path.rfind('/');
	const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
	const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
	std::string pattern = dir + "." + name + ".XXXXXX";
	std::vector<char> temp(pattern.begin(), pattern.end());
	temp.push_back('\0');
	const int fd = mkostemp(temp.data(), O_CLOEXEC);
	if (fd < 0) return fail(std::strerror(errno));

	bool ok = fchmod(fd, mode) == 0 && I_WriteAll(fd, data, size) &&
	          fsync(fd) == 0;
	int saved = errno;
	if (close(fd) != 0 && ok) {
		ok = false;
		saved = errno;
	}
	if (ok && rename(temp.data(), path.c_str()) != 0) {
		ok = false;
		saved = errno;
	}
	if (!ok) {
		unlink(temp.data());
		return fail(std::strerror(saved));
	}
	return true;
}
