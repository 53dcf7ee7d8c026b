#include "i_record.h"

#include <charconv>

#include "i_line_file.h"
#include "i_script.h"

namespace {

LineFile file;

// The shortest decimal text that reads back as the same double.
std::string ExactDecimal(double value) {
	char text[64];
	const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
	return std::string(text, result.ptr);
}

}  // namespace

bool I_OpenRecording(const std::string& path, std::string* error) { return I_OpenLineFile(&file, path, error); }

void I_DiscardRecording() { I_DiscardLineFile(&file); }

bool I_BeginRecording(double clock, int fps, std::string* error) {
	return I_EmptyLineFile(&file, error) && I_WriteLine(&file, "clock " + ExactDecimal(clock), error) &&
	       I_WriteLine(&file, "fps " + std::to_string(fps), error);
}

bool I_RecordKey(int64_t frame, KeyCode key, std::string* error) {
	return I_WriteLine(&file, std::to_string(frame) + " " + I_KeyName(key), error);
}

bool I_FinishRecording(int64_t endFrame, std::string* error) {
	return I_WriteLine(&file, "end " + std::to_string(endFrame), error) && I_CloseLineFile(&file, error);
}

void I_CloseRecording() {
	std::string ignored;
	I_CloseLineFile(&file, &ignored);
}
