#include "i_line_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "i_file.h"

namespace {

bool Fail(LineFile* file, const std::string& reason, std::string* error) {
	*error = I_CannotWrite(file->path, reason);
	if (file->fd >= 0) close(file->fd);
	file->fd = -1;
	return false;
}

}  // namespace

bool I_OpenLineFile(LineFile* file, const std::string& path, std::string* error) {
	if (file->fd >= 0) close(file->fd);
	*file = LineFile{};
	file->path = path;
	// Without blocking, a pipe with no reader fails (ENXIO) instead of
	// waiting for one; writing blocks again as usual.
	constexpr int kFlags = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
	file->fd = open(path.c_str(), kFlags | O_CREAT | O_EXCL, 0666);
	file->madeHere = file->fd >= 0;
	if (file->fd < 0 && errno == EEXIST) file->fd = open(path.c_str(), kFlags);
	if (file->fd < 0) {
		const int reason = errno;
		struct stat info {};
		if (reason == ENXIO && stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode))
			return Fail(file, "nothing is reading the pipe", error);
		return Fail(file, std::strerror(reason), error);
	}
	const int flags = fcntl(file->fd, F_GETFL);
	if (flags < 0 || fcntl(file->fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return Fail(file, std::strerror(errno), error);
	return true;
}

void I_StopLineFile(LineFile* file) {
	if (file->fd < 0) return;
	close(file->fd);
	file->fd = -1;
	if (file->madeHere && !file->emptied) unlink(file->path.c_str());
}

bool I_EmptyLineFile(LineFile* file, std::string* error) {
	if (file->fd < 0) return true;
	// A file begun again (a replay watched from its start again) is written
	// from its start again.
	struct stat info {};
	if (fstat(file->fd, &info) == 0 && S_ISREG(info.st_mode) &&
	    (ftruncate(file->fd, 0) != 0 || lseek(file->fd, 0, SEEK_SET) != 0))
		return Fail(file, std::strerror(errno), error);
	file->emptied = true;
	file->wholeLines = 0;
	return true;
}

bool I_WriteLine(LineFile* file, const std::string& text, std::string* error) {
	if (file->fd < 0) return true;
	const std::string line = text + "\n";
	// A short write on a nearly full disk is continued until the disk refuses
	// with a reason.
	if (!I_WriteAll(file->fd, line.data(), line.size())) {
		const int reason = errno;
		// What was written stays a file that reads: no line is cut off. Should
		// that fail too, the reason above already says enough.
		if (ftruncate(file->fd, file->wholeLines) != 0) errno = 0;
		return Fail(file, std::strerror(reason), error);
	}
	file->wholeLines += static_cast<off_t>(line.size());
	return true;
}

bool I_CloseLineFile(LineFile* file, std::string* error) {
	if (file->fd < 0) return true;
	const int closed = close(file->fd);
	file->fd = -1;
	if (closed != 0 && errno != EINTR) return Fail(file, std::strerror(errno), error);
	return true;
}
