#include "i_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <string_view>
#include <vector>

namespace {

constexpr int kMaxLinkHops = 40;
constexpr long kUsualNameLimit = 255;
constexpr size_t kSuffixLength = 6;  // mkostemp's XXXXXX
// A write takes milliseconds: a temporary this old is one a killed program
// left, not one being written.
constexpr time_t kStaleSeconds = 60;

// The permissions a plain new file gets under the process's umask.
mode_t NewFileMode() {
	const mode_t mask = umask(0);
	umask(mask);
	return 0666 & ~mask;
}

// Temporaries are named ".NAME.XXXXXX" beside the target, NAME cut short
// where the whole would pass the folder's limit on a name.
std::string TempPrefix(const std::string& dir, const std::string& name) {
	long limit = pathconf(dir.empty() ? "." : dir.c_str(), _PC_NAME_MAX);
	if (limit < 16) limit = kUsualNameLimit;
	// Appended piece by piece: g++ 12 warns falsely about "." + string at -O3.
	std::string prefix(1, '.');
	prefix.append(name, 0, static_cast<size_t>(limit) - 2 - kSuffixLength);
	prefix.push_back('.');
	return prefix;
}

bool IsSuffixChar(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Removes the target's temporaries that a killed program left: regular
// files of this user's, named as ours, older than any write.
void RemoveStaleTemporaries(const std::string& dir, const std::string& prefix) {
	DIR* folder = opendir(dir.empty() ? "." : dir.c_str());
	if (!folder) return;
	const time_t now = std::time(nullptr);
	while (const dirent* entry = readdir(folder)) {
		const std::string_view name = entry->d_name;
		if (name.size() != prefix.size() + kSuffixLength || name.substr(0, prefix.size()) != prefix) continue;
		const std::string_view suffix = name.substr(prefix.size());
		if (!std::all_of(suffix.begin(), suffix.end(), IsSuffixChar)) continue;
		struct stat info {};
		if (fstatat(dirfd(folder), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
		if (S_ISREG(info.st_mode) && info.st_uid == geteuid() && now - info.st_mtime >= kStaleSeconds)
			unlinkat(dirfd(folder), entry->d_name, 0);
	}
	closedir(folder);
}

// The name an open file has through /proc.
std::string SelfName(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

#if defined(__linux__) && defined(O_TMPFILE)
// A nameless file is named through /proc, which a bare container may lack.
bool OpenNameless(const std::string& dir, BesideFile* file) {
	static const bool canName = access("/proc/self/fd", X_OK) == 0;
	if (canName) file->fd = open(dir.empty() ? "." : dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
	return file->fd >= 0;
}

// Gives the nameless file a name; false with errno (EEXIST: it is taken).
bool Name(int fd, const std::string& name) {
	return linkat(AT_FDCWD, SelfName(fd).c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}
#else
bool OpenNameless(const std::string&, BesideFile*) { return false; }

bool Name(int, const std::string&) {
	errno = ENOSYS;
	return false;
}
#endif

std::string RandomSuffix() {
	static std::mt19937 random{std::random_device{}()};
	constexpr std::string_view kChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
	std::string suffix;
	for (size_t i = 0; i < kSuffixLength; i++) suffix += kChars[random() % kChars.size()];
	return suffix;
}

// A file without a name where the file system allows one, else a named
// temporary.
bool OpenTemporary(const std::string& dir, const std::string& prefix, BesideFile* file) {
	if (OpenNameless(dir, file)) return true;
	const std::string pattern = dir + prefix + "XXXXXX";
	std::vector<char> name(pattern.begin(), pattern.end());
	name.push_back('\0');
	file->fd = mkostemp(name.data(), O_CLOEXEC);
	if (file->fd < 0) return false;
	file->temp = name.data();
	return true;
}

// Puts the whole file at target. A nameless one goes straight there when
// the target is new; over an old file it is named beside it first, because
// only a rename replaces a file in one step.
bool Publish(BesideFile* file) {
	if (file->temp.empty()) {
		if (Name(file->fd, file->path)) return true;
		if (errno != EEXIST) return false;
		for (int attempt = 0; file->temp.empty(); attempt++) {
			const std::string name = file->prefix + RandomSuffix();
			if (Name(file->fd, name))
				file->temp = name;
			else if (errno != EEXIST || attempt == 100)
				return false;
		}
	}
	return rename(file->temp.c_str(), file->path.c_str()) == 0;
}

}  // namespace

std::string I_CannotWrite(const std::string& path, std::string_view why) {
	std::string message = "cannot write ";
	message += path;
	message += ": ";
	message += why;
	return message;
}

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

bool I_PrintOut(std::string_view text) {
	const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
	// The stream would keep the error and refuse every later line unsaid.
	const int reason = errno;
	std::clearerr(stdout);
	errno = reason;
	return written;
}

bool I_FollowLinks(const std::string& path, std::string* target, std::string* why) {
	std::filesystem::path at = path;
	std::error_code error;
	for (int hop = 0; std::filesystem::is_symlink(at, error); hop++) {
		if (hop == kMaxLinkHops) {
			*why = std::strerror(ELOOP);
			return false;
		}
		const std::filesystem::path to = std::filesystem::read_symlink(at, error);
		if (error) {
			*why = error.message();
			return false;
		}
		at = to.is_absolute() ? to : at.parent_path() / to;
	}
	*target = at.string();
	return true;
}

bool I_OpenBeside(const std::string& path, BesideFile* file, std::string* error) {
	I_DiscardBeside(file);
	std::string target, why;
	if (!I_FollowLinks(path, &target, &why)) {
		*error = I_CannotWrite(path, why);
		return false;
	}
	const auto fail = [&](const char* reason) {
		*error = I_CannotWrite(target, reason);
		I_DiscardBeside(file);
		return false;
	};
	// Renaming over a device or a directory would replace it, not write to it.
	struct stat existing {};
	const bool exists = stat(target.c_str(), &existing) == 0;
	if (exists && !S_ISREG(existing.st_mode)) return fail("not a regular file");
	// A file written anew keeps its permissions; a new one gets the usual.
	const mode_t mode = exists ? existing.st_mode & 07777 : NewFileMode();

	const size_t slash = target.rfind('/');
	const std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
	const std::string prefix = TempPrefix(dir, target.substr(dir.size()));
	RemoveStaleTemporaries(dir, prefix);
	file->path = target;
	file->prefix = dir + prefix;
	if (!OpenTemporary(dir, prefix, file)) return fail(std::strerror(errno));
	if (fchmod(file->fd, mode) != 0) return fail(std::strerror(errno));
	return true;
}

std::string I_BesideName(const BesideFile& file) {
	return file.temp.empty() ? SelfName(file.fd) : file.temp;
}

bool I_CommitBeside(BesideFile* file, std::string* error) {
	const bool placed = fsync(file->fd) == 0 && Publish(file);
	const int saved = errno;
	// Nothing is left to report here: fsync has put all of it on the disk.
	close(file->fd);
	file->fd = -1;
	if (placed) {
		file->temp.clear();
		return true;
	}
	*error = I_CannotWrite(file->path, std::strerror(saved));
	I_DiscardBeside(file);
	return false;
}

void I_DiscardBeside(BesideFile* file) {
	if (file->fd >= 0) close(file->fd);
	if (!file->temp.empty()) unlink(file->temp.c_str());
	file->fd = -1;
	file->temp.clear();
}

bool I_WriteFileAtomically(const std::string& path, const void* data, size_t size, std::string* error) {
	BesideFile file;
	if (!I_OpenBeside(path, &file, error)) return false;
	if (!I_WriteAll(file.fd, data, size)) {
		*error = I_CannotWrite(file.path, std::strerror(errno));
		I_DiscardBeside(&file);
		return false;
	}
	return I_CommitBeside(&file, error);
}
