// Feeds arbitrary settings files to the reader, through the program's table
// of settings, and writes a setting back into each. The first two bytes pick
// the setting and its value; the rest is the file. A write-back that is
// taken must read back as that setting, add no warning, and keep to the
// reader's limits (64 KiB, lines of 1000 characters); the run aborts
// otherwise.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "command_line.h"
#include "i_settings.h"
#include "i_text.h"
#include "options.h"

namespace {

constexpr size_t kMaxFileBytes = 64 << 10;
constexpr size_t kMaxLineLength = 1000;
constexpr size_t kMaxWarnings = 10;
const std::string kPath = "fuzz.conf";

void Fail(const char* what, const std::string& detail) {
	std::fprintf(stderr, "invariant broken: %s (%s)\n", what, detail.c_str());
	std::abort();
}

struct Reading {
	std::vector<std::string> warnings;
	std::map<std::string, std::string, std::less<>> last;  // each setting's last good value
};

Reading Read(const std::string& text) {
	Reading reading;
	CommandLine line;
	I_ParseSettings(
	    text, kPath,
	    [&](std::string_view key, std::string_view value, std::string* why) {
		    if (!TakeSetting(&line, key, value, why)) {
			    if (why->empty()) Fail("refusal without a reason", std::string(key));
			    return false;
		    }
		    reading.last[std::string(key)] = std::string(value);
		    return true;
	    },
	    &reading.warnings);
	if (reading.warnings.size() > kMaxWarnings + 1) Fail("too many warnings", std::to_string(reading.warnings.size()));
	for (const std::string& warning : reading.warnings)
		if (warning.rfind(kPath + ":", 0) != 0) Fail("warning without the file's name", warning);
	return reading;
}

// Bad lines in all: those shown, and those the last warning counts.
size_t BadLines(const std::vector<std::string>& warnings) {
	if (warnings.size() <= kMaxWarnings) return warnings.size();
	const std::string& more = warnings.back();
	return kMaxWarnings + std::strtoull(more.c_str() + kPath.size() + 2, nullptr, 10);
}

size_t LongLines(const std::string& text) {
	std::string_view lines = text;
	if (lines.substr(0, 3) == "\xEF\xBB\xBF") lines.remove_prefix(3);
	size_t count = 0;
	I_ForEachLine(lines, [&](size_t, std::string_view line) { count += line.size() > kMaxLineLength; });
	return count;
}

// The settings written back take a flag or a number (fullscreen, scale,
// calm); the others are only ever read.
std::vector<const Option*> Settings() {
	std::vector<const Option*> settings;
	for (const Option& option : Options())
		if (option.setting && !option.family && (option.form == Form::kFlag || option.form == Form::kNumber))
			settings.push_back(&option);
	return settings;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
	static const std::vector<const Option*> settings = Settings();
	if (size < 2) return 0;
	const Option& option = *settings[data[0] % settings.size()];
	std::string value;
	if (option.form == Form::kFlag)
		value = data[1] % 2 ? "true" : "false";
	else
		value = std::to_string(option.low + (option.high - option.low) * data[1] / 255);
	const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);

	const Reading before = Read(text);
	std::string updated, why;
	if (!I_SettingInText(text, option.setting, value, &updated, &why)) {
		if (why.empty()) Fail("refused write-back without a reason", option.setting);
		return 0;
	}
	const std::string detail = std::string(option.setting) + " = " + value;
	if (updated.size() > kMaxFileBytes) Fail("file past 64 KiB", detail);
	if (LongLines(updated) > LongLines(text)) Fail("a line past 1000 characters", detail);
	const Reading after = Read(updated);
	const auto found = after.last.find(option.setting);
	if (found == after.last.end() || found->second != value) Fail("the setting does not read back", detail);
	if (BadLines(after.warnings) > BadLines(before.warnings)) Fail("a new bad line", detail);
	if (before.warnings.size() <= kMaxWarnings)
		for (const std::string& warning : after.warnings) {
			bool known = false;
			for (const std::string& old : before.warnings) known = known || old == warning;
			if (!known) Fail("a new warning", warning);
		}
	return 0;
}
