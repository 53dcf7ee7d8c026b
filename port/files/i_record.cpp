/*
 * Writes a run as a key script, one line for each event, through a single LineFile.
 * I_RecordingSink stores the path and returns the callbacks; Open reads that path later. The path
 * and file are shared, so only one recording can be under way at a time.
 */
#include "i_record.h"

#include <charconv>

#include "i_line_file.h"
#include "i_script.h"

namespace {

std::string path;
LineFile file;

// The shortest decimal text that reads back as the same double.
std::string ExactDecimal(double value) {
	char text[64];
	// Fixed notation, because a script's clock takes no exponent: 0.00001 must not come out as
	// 1e-05.
	const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
	return std::string(text, result.ptr);
}

bool Open(std::string* error) { return I_OpenLineFile(&file, path, error); }

bool Begin(const RunStart& run, std::string* error) {
	return I_EmptyLineFile(&file, error) && I_WriteLine(&file, "clock " + ExactDecimal(run.clock), error) &&
	       I_WriteLine(&file, "fps " + std::to_string(run.fps), error);
}

bool Key(int64_t frame, KeyCode key, std::string* error) {
	return I_WriteLine(&file, std::to_string(frame) + " " + I_KeyName(key), error);
}

bool End(const RunEnd& end, std::string* error) {
	return I_WriteLine(&file, "end " + std::to_string(end.endFrame), error) && I_CloseLineFile(&file, error);
}

void Close() { I_StopLineFile(&file); }

}  // namespace

FrameSink I_RecordingSink(const std::string& recordPath) {
	path = recordPath;
	return {.open = Open, .begin = Begin, .key = Key, .end = End, .close = Close};
}
