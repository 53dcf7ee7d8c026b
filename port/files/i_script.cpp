// Key scripts. One item a line:
//   clock S     seconds since midnight, 0 <= S < 86400, digits with an optional fraction
//   fps N       frames a second, 1 to 1000
//   F KEY       the key enters the queue at frame boundary F (never decreasing)
//   end F       the program ends at boundary F
// clock and fps come at most once each, before the first key line; end, if
// present, is the last item. A '#' that is the first character of a field
// starts a comment running to the end of the line, except in the key field
// of a key line, so that "12 #" is the key '#'. A '#' inside a field is part
// of it. Every fault is refused with "line N: what is wrong"; the limits
// below keep a hostile file from costing much time or memory.
#include "i_script.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include "i_clock.h"
#include "i_number.h"
#include "i_text.h"

namespace {

constexpr size_t kMaxLineLength = 1000;
constexpr size_t kMaxKeyLines = 1000000;
constexpr size_t kMaxFileBytes = 64u << 20;

struct NamedKey {
	const char* name;
	KeyCode key;
};

constexpr NamedKey kNamedKeys[] = {
    {"Enter", {13, 0}},    {"Esc", {27, 0}},  {"Space", {32, 0}},
    {"Tab", {9, 0}},       {"Backspace", {8, 0}},
    {"Left", {0, Scan::Left}}, {"Right", {0, Scan::Right}}, {"Up", {0, Scan::Up}},
    {"Down", {0, Scan::Down}},
};

// Fields of one line, with the comment cut off. The line is known to hold
// only printable characters, spaces and tabs.
void SplitFields(std::string_view line, std::vector<std::string_view>* fields) {
	fields->clear();
	size_t i = 0;
	while (true) {
		while (i < line.size() && I_IsBlank(line[i])) i++;
		if (i == line.size()) return;
		const size_t start = i;
		while (i < line.size() && !I_IsBlank(line[i])) i++;
		const std::string_view field = line.substr(start, i - start);
		const bool keyField = fields->size() == 1 && I_IsDigit((*fields)[0][0]);
		if (field[0] == '#' && !keyField) return;
		fields->push_back(field);
	}
}

// "char:N" or "scan:N" with N from 1 to 255.
bool ParseCodedKey(std::string_view text, KeyCode* key, std::string* why) {
	const bool extended = text.substr(0, 5) == "scan:";
	const std::string_view number = text.substr(5);
	int64_t code = 0;
	if (!I_ReadNumber(number, 1, 255, &code, why)) {
		*why = (extended ? "scan code " : "char code ") + *why;
		return false;
	}
	*key = extended ? KeyCode{0, static_cast<uint8_t>(code)} : KeyCode{static_cast<uint8_t>(code), 0};
	return true;
}

bool ParseKey(std::string_view text, KeyCode* key, std::string* why) {
	for (const NamedKey& named : kNamedKeys)
		if (text == named.name) {
			*key = named.key;
			return true;
		}
	if (text.size() == 1 && text[0] > ' ' && text[0] < 0x7F) {
		*key = KeyCode{static_cast<uint8_t>(text[0]), 0};
		return true;
	}
	if (text.substr(0, 5) == "char:" || text.substr(0, 5) == "scan:")
		return ParseCodedKey(text, key, why);
	*why = "unknown key " + I_Quoted(text);
	return false;
}

class ScriptParser {
public:
	// Takes one line (without its line end); false with a message on a fault.
	bool Line(std::string_view line, std::string* why) {
		*why = I_LineFault(line, kMaxLineLength, false);
		if (!why->empty()) return false;
		SplitFields(line, &fields_);
		if (fields_.empty()) return true;
		if (ended_) {
			*why = "text after end";
			return false;
		}
		const std::string_view word = fields_[0];
		if (I_IsDigit(word[0])) return KeyLine(why);
		if (word == "clock") return ClockLine(why);
		if (word == "fps") return FpsLine(why);
		if (word == "end") return EndLine(why);
		*why = "unknown word " + I_Quoted(word);
		return false;
	}

	Script& Result() { return script_; }

private:
	// Exactly one value after the word.
	bool OneValue(const char* word, const char* missing, std::string* why) {
		if (fields_.size() < 2) {
			*why = std::string(word) + " needs " + missing;
			return false;
		}
		if (fields_.size() > 2) {
			*why = "extra field " + I_Quoted(fields_[2]) + " after " + word;
			return false;
		}
		return true;
	}

	// Only before the first key line, and only once.
	bool Setting(const char* word, bool given, std::string* why) {
		if (!script_.keys.empty()) {
			*why = std::string(word) + " after a key line";
			return false;
		}
		if (given) {
			*why = std::string(word) + " given twice";
			return false;
		}
		return OneValue(word, "a value", why);
	}

	static bool Frame(std::string_view text, int64_t* frame, std::string* why) {
		if (I_ReadNumber(text, 0, kMaxFrame, frame, why)) return true;
		*why = "frame " + *why;
		return false;
	}

	int64_t LastFrame() const { return script_.keys.empty() ? 0 : script_.keys.back().frame; }

	bool KeyLine(std::string* why) {
		int64_t at = 0;
		if (!Frame(fields_[0], &at, why)) return false;
		if (fields_.size() < 2) {
			*why = "missing key after frame " + std::string(fields_[0]);
			return false;
		}
		if (fields_.size() > 2) {
			*why = "extra field " + I_Quoted(fields_[2]) + " after the key";
			return false;
		}
		if (at < LastFrame()) {
			*why = "frame " + std::to_string(at) + " is before the previous key's frame " +
			       std::to_string(LastFrame());
			return false;
		}
		KeyCode key{};
		if (!ParseKey(fields_[1], &key, why)) return false;
		if (script_.keys.size() == kMaxKeyLines) {
			*why = "more than " + std::to_string(kMaxKeyLines) + " key lines";
			return false;
		}
		script_.keys.push_back({at, key});
		return true;
	}

	bool ClockLine(std::string* why) {
		if (!Setting("clock", script_.clock.has_value(), why)) return false;
		const std::string_view text = fields_[1];
		double seconds = 0;
		if (!I_ReadDecimal(text, &seconds)) {
			*why = "clock " + I_Quoted(text) + " is not a decimal number";
			return false;
		}
		// Checked on the value read, so a long fraction that rounds up to a
		// whole day is refused too.
		if (!(seconds < kSecondsPerDay)) {
			*why = "clock " + std::string(text) + " is out of range (0 to below 86400)";
			return false;
		}
		script_.clock = seconds;
		return true;
	}

	bool FpsLine(std::string* why) {
		if (!Setting("fps", script_.fps.has_value(), why)) return false;
		int64_t fps = 0;
		if (!I_ReadNumber(fields_[1], kMinFps, kMaxFps, &fps, why)) {
			*why = "fps " + *why;
			return false;
		}
		script_.fps = static_cast<int>(fps);
		return true;
	}

	bool EndLine(std::string* why) {
		if (!OneValue("end", "a frame", why)) return false;
		int64_t at = 0;
		if (!Frame(fields_[1], &at, why)) return false;
		if (at < LastFrame()) {
			*why = "end frame " + std::to_string(at) + " is before the last key's frame " +
			       std::to_string(LastFrame());
			return false;
		}
		script_.end = at;
		ended_ = true;
		return true;
	}

	Script script_;
	bool ended_ = false;
	std::vector<std::string_view> fields_;
};

}  // namespace

bool I_ParseScript(const std::string& text, Script* script, std::string* error) {
	ScriptParser parser;
	std::string why;
	size_t bad = 0;
	I_ForEachLine(text, [&](size_t number, std::string_view line) {
		if (bad == 0 && !parser.Line(line, &why)) bad = number;
	});
	if (bad > 0) {
		if (error) *error = "line " + std::to_string(bad) + ": " + why;
		return false;
	}
	*script = std::move(parser.Result());
	return true;
}

bool I_ReadScriptText(const std::string& path, size_t maxBytes, std::string* text, std::string* error) {
	std::string why;
	// A pipe is read like a file: `--script /dev/stdin` feeds keys from another program.
	switch (I_ReadTextFile(path, maxBytes, false, text, &why)) {
	case TextRead::kRead: return true;
	case TextRead::kMissing: why = std::strerror(ENOENT); [[fallthrough]];
	case TextRead::kCannotOpen:
		if (error) *error = "cannot open " + path + ": " + why;
		return false;
	case TextRead::kCannotRead: break;
	}
	if (error) *error = "cannot read " + path + ": " + why;
	return false;
}

bool I_LoadScript(const std::string& path, Script* script, std::string* error) {
	std::string text;
	return I_ReadScriptText(path, kMaxFileBytes, &text, error) && I_ParseScript(text, script, error);
}

std::string I_KeyName(KeyCode key) {
	// Keys as the parser builds them: an ordinary key has scan code 0, an
	// extended one character 0.
	for (const NamedKey& named : kNamedKeys)
		if (named.key == key) return named.name;
	if (key.ch == 0) return "scan:" + std::to_string(key.scan);
	if (key.ch > ' ' && key.ch < 0x7F) return std::string(1, static_cast<char>(key.ch));
	return "char:" + std::to_string(key.ch);
}
