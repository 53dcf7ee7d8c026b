/*
 * Keeps a new file's bytes in a hidden temporary until a rename puts them at the target. Opening
 * fills the BesideFile, the caller writes to its fd, and commit or discard ends it. An fd of -1
 * and an empty temp mean nothing is left to close or remove.
 */
#include "i_file_beside.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// The permissions a plain new file gets under the process's umask.
mode_t NewFileMode() {
	// umask can only be read by setting it, so it is put back at once; 022 gives 0644.
	const mode_t mask = umask(0);
	umask(mask);
	return 0666 & ~mask;
}

bool Fail(const std::string& path, const char* reason, std::string* error) {
	*error = "cannot write " + path + ": " + reason;
	return false;
}

}  // namespace

bool I_OpenBeside(const std::string& path, BesideFile* file, std::string* error) {
	I_DiscardBeside(file);
	// Renaming over a device or a directory would replace it, not write to it.
	struct stat existing {};
	const bool exists = stat(path.c_str(), &existing) == 0;
	if (exists && !S_ISREG(existing.st_mode)) return Fail(path, "not a regular file", error);
	const mode_t mode = exists ? existing.st_mode & 07777 : NewFileMode();

	const size_t slash = path.rfind('/');
	const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
	const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
	// "a/b.txt" gives "a/.b.txt.XXXXXX": the same folder, since rename cannot cross file systems.
	std::string pattern = dir + "." + name + ".XXXXXX";
	std::vector<char> temp(pattern.begin(), pattern.end());
	temp.push_back('\0');
	const int fd = mkostemp(temp.data(), O_CLOEXEC);
	if (fd < 0) return Fail(path, std::strerror(errno), error);
	file->path = path;
	file->temp = temp.data();
	file->fd = fd;
	if (fchmod(fd, mode) != 0) {
		// Discarding may change errno, so the reason is kept first.
		const int reason = errno;
		I_DiscardBeside(file);
		return Fail(path, std::strerror(reason), error);
	}
	return true;
}

bool I_CommitBeside(BesideFile* file, std::string* error) {
	bool ok = fsync(file->fd) == 0;
	int reason = errno;
	if (close(file->fd) != 0 && ok) {
		ok = false;
		reason = errno;
	}
	// The descriptor is gone even if close failed; the discard below must not close it again.
	file->fd = -1;
	if (ok && rename(file->temp.c_str(), file->path.c_str()) != 0) {
		ok = false;
		reason = errno;
	}
	if (!ok) {
		I_DiscardBeside(file);
		return Fail(file->path, std::strerror(reason), error);
	}
	// The name now belongs to the target, so a later discard has nothing to unlink.
	file->temp.clear();
	return true;
}

void I_DiscardBeside(BesideFile* file) {
	if (file->fd >= 0) close(file->fd);
	if (!file->temp.empty()) unlink(file->temp.c_str());
	file->fd = -1;
	file->temp.clear();
}
