#include "i_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "i_file.h"
#include "i_script.h"

namespace {

int file = -1;
std::string filePath;
bool madeHere = false;
off_t wholeLines = 0;  // bytes of the lines written in full

std::string Failure(const std::string& reason) { return "cannot write " + filePath + ": " + reason; }

void CloseFile() {
	if (file >= 0) close(file);
	file = -1;
}

// The whole line or an error; a short write on a nearly full disk is
// continued until the disk refuses with a reason.
bool WriteLine(const std::string& text, std::string* error) {
	if (file < 0) return true;
	const std::string line = text + "\n";
	if (!I_WriteAll(file, line.data(), line.size())) {
		*error = Failure(std::strerror(errno));
		// What was written stays a script that reads: no line is cut off.
		// Should that fail too, the error above already says enough.
		if (ftruncate(file, wholeLines) != 0) errno = 0;
		CloseFile();
		return false;
	}
	wholeLines += static_cast<off_t>(line.size());
	return true;
}

// The shortest decimal text that reads back as the same double.
std::string ExactDecimal(double value) {
	char text[64];
	// Fixed notation, because I_ReadDecimal refuses an exponent when the script is read back.
	const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
	return std::string(text, result.ptr);
}

}  // namespace

bool I_OpenRecording(const std::string& path, std::string* error) {
	CloseFile();
	filePath = path;
	file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
	madeHere = file >= 0;
	if (file < 0 && errno == EEXIST) file = open(path.c_str(), O_WRONLY | O_CLOEXEC);
	if (file < 0) {
		*error = Failure(std::strerror(errno));
		return false;
	}
	return true;
}

void I_DiscardRecording() {
	if (file < 0) return;
	CloseFile();
	if (madeHere) unlink(filePath.c_str());
}

bool I_BeginRecording(double clock, int fps, std::string* error) {
	if (file < 0) return true;
	// A device or a pipe has nothing to empty. A file begun again (a replay
	// watched from its start again) is written from its start again.
	struct stat info {};
	if (fstat(file, &info) == 0 && S_ISREG(info.st_mode) &&
	    (ftruncate(file, 0) != 0 || lseek(file, 0, SEEK_SET) != 0)) {
		*error = Failure(std::strerror(errno));
		CloseFile();
		return false;
	}
	wholeLines = 0;
	return WriteLine("clock " + ExactDecimal(clock), error) && WriteLine("fps " + std::to_string(fps), error);
}

bool I_RecordKey(int64_t frame, KeyCode key, std::string* error) {
	return WriteLine(std::to_string(frame) + " " + I_KeyName(key), error);
}

bool I_FinishRecording(int64_t endFrame, std::string* error) {
	if (file < 0) return true;
	if (!WriteLine("end " + std::to_string(endFrame), error)) return false;
	// A file system that reports its errors late reports them here.
	const int closed = close(file);
	file = -1;
	if (closed != 0 && errno != EINTR) {
		*error = Failure(std::strerror(errno));
		return false;
	}
	return true;
}

void I_CloseRecording() { CloseFile(); }
