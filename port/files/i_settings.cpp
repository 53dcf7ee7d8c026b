#include "i_settings.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "i_file.h"
#include "i_text.h"

namespace {

constexpr size_t kMaxLineLength = 1000;
constexpr size_t kMaxFileBytes = 64 << 10;
constexpr size_t kMaxWarnings = 10;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A line's parts, as offsets into it. key is empty for a blank or comment
// line. Without a value, valueBegin and valueEnd are both the comment's
// offset.
struct LineParts {
	std::string_view key, value;
	size_t equals = 0, valueBegin = 0, valueEnd = 0;
	size_t comment = 0;  // where the '#' is, or the line's length
};

// False with why when the line is not "key = value", a comment or blank.
bool SplitLine(std::string_view line, LineParts* parts, std::string* why) {
	// Bytes from 0x80 up pass, so a comment may be written in any language.
	*why = I_LineFault(line, kMaxLineLength, true);
	if (!why->empty()) return false;
	*parts = LineParts{};
	parts->comment = std::min(line.find('#'), line.size());
	const std::string_view body = line.substr(0, parts->comment);
	if (I_Trimmed(body).empty()) return true;
	parts->equals = body.find('=');
	if (parts->equals != std::string_view::npos) parts->key = I_Trimmed(body.substr(0, parts->equals));
	if (parts->key.empty()) {
		*why = "expected \"key = value\"";
		return false;
	}
	size_t begin = parts->equals + 1, end = parts->comment;
	while (begin < end && I_IsBlank(line[begin])) begin++;
	while (end > begin && I_IsBlank(line[end - 1])) end--;
	if (begin == end) begin = end = parts->comment;
	parts->valueBegin = begin;
	parts->valueEnd = end;
	parts->value = line.substr(begin, end - begin);
	return true;
}

// The text without its byte-order mark, which is no part of the first line.
std::string_view Lines(const std::string& text) {
	const std::string_view all(text);
	return all.substr(0, kByteOrderMark.size()) == kByteOrderMark ? all.substr(kByteOrderMark.size()) : all;
}

enum class ReadResult { kRead, kMissing, kFailed };

// The whole text of the file, or why it cannot be had; only a regular file
// is read, so a pipe or a device at the path cannot stall the start.
ReadResult ReadText(const std::string& path, std::string* text, std::string* why) {
	switch (I_ReadTextFile(path, kMaxFileBytes, true, text, why)) {
	case TextRead::kRead: break;
	case TextRead::kMissing: return ReadResult::kMissing;
	case TextRead::kCannotOpen:
	case TextRead::kCannotRead: return ReadResult::kFailed;
	}
	if (text->find('\0') != std::string::npos) {
		*why = "not a text file";
		return ReadResult::kFailed;
	}
	return ReadResult::kRead;
}

// Makes the folders above path that are missing.
bool MakeFolders(const std::string& path, std::string* why) {
	const size_t last = path.rfind('/');
	if (last == std::string::npos || last == 0) return true;
	for (size_t slash = path.find('/', 1); slash != std::string::npos && slash <= last;
	     slash = path.find('/', slash + 1)) {
		const std::string folder = path.substr(0, slash);
		struct stat info {};
		if (folder.back() == '/' || (stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode))) continue;
		if (mkdir(folder.c_str(), 0700) == 0) continue;
		const int saved = errno;
		if (saved == EEXIST && stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) continue;
		*why = "cannot make the folder " + folder + ": " + std::strerror(saved);
		return false;
	}
	return true;
}

// The line with its value replaced. The indent, the spacing around '=' and
// the comment stay; a line without a value gets the file's usual spacing.
// A line that would grow past the limit gives up the blanks between its
// value and its comment; false when even that is not enough.
bool Rewritten(std::string_view line, const LineParts& parts, const std::string& value, std::string* out) {
	const std::string_view comment = line.substr(parts.comment);
	std::string head;      // the line up to its value
	std::string_view gap;  // the blanks after the value
	if (parts.valueBegin < parts.valueEnd) {
		head = line.substr(0, parts.valueBegin);
		gap = line.substr(parts.valueEnd, parts.comment - parts.valueEnd);
	} else {
		head = line.substr(0, parts.equals + 1);
		if (parts.equals > 0 && I_IsBlank(line[parts.equals - 1])) head += ' ';
		gap = comment.empty() ? "" : " ";
	}
	*out = head + value + std::string(gap) + std::string(comment);
	if (out->size() > kMaxLineLength) *out = head + value + (comment.empty() ? "" : " ") + std::string(comment);
	return out->size() <= kMaxLineLength;
}

// The text with key set to value: its last line rewritten, or a line added.
// False when the key's line cannot be rewritten within the limit.
bool WithSetting(const std::string& text, const std::string& key, const std::string& value, std::string* out) {
	std::string_view last;
	LineParts found;
	I_ForEachLine(Lines(text), [&](size_t, std::string_view line) {
		LineParts parts;
		std::string why;
		if (!SplitLine(line, &parts, &why) || parts.key != key) return;
		last = line;
		found = parts;
	});
	if (last.data()) {
		const size_t begin = static_cast<size_t>(last.data() - text.data());
		std::string line;
		if (!Rewritten(last, found, value, &line)) return false;
		*out = text.substr(0, begin) + line + text.substr(begin + last.size());
		return true;
	}
	// A new line ends as the file's lines do. A last line cut off after its
	// CR is a CRLF line whose LF is missing: it gets its LF, not a second CR.
	const size_t newline = text.find('\n');
	const bool crlf = (newline != std::string::npos && newline > 0 && text[newline - 1] == '\r') ||
	                  (!text.empty() && text.back() == '\r');
	const std::string lineEnd = crlf ? "\r\n" : "\n";
	*out = text;
	if (!out->empty() && out->back() == '\r') *out += '\n';
	else if (!out->empty() && out->back() != '\n') *out += lineEnd;
	*out += key + " = " + value + lineEnd;
	return true;
}

// The line "key = value" must read back as this setting, and only it.
bool ReadsBack(const std::string& key, const std::string& value, std::string* why) {
	const std::string line = key + " = " + value;
	LineParts parts;
	if (!SplitLine(line, &parts, why)) return false;
	if (parts.key == key && parts.value == value && !value.empty()) return true;
	*why = "bad setting " + I_Quoted(line);
	return false;
}

// A trailing slash would double in the path shown to the player.
std::string WithOneSlash(std::string folder) {
	while (!folder.empty() && folder.back() == '/') folder.pop_back();
	return folder + "/";
}

}  // namespace

std::string I_ConfigHome() {
	const char* config = std::getenv("XDG_CONFIG_HOME");
	if (config && config[0] == '/') return WithOneSlash(config);
	const char* home = std::getenv("HOME");
	if (home && home[0]) return WithOneSlash(home) + ".config/";
	return {};
}

std::string I_SettingsPath() {
	const std::string folder = I_ConfigHome();
	return folder.empty() ? folder : folder + "braxomel/braxomel.conf";
}

void I_ParseSettings(const std::string& text, const std::string& path, const SettingTaker& take,
                     std::vector<std::string>* warnings) {
	size_t bad = 0;
	I_ForEachLine(Lines(text), [&](size_t number, std::string_view line) {
		LineParts parts;
		std::string why;
		if (SplitLine(line, &parts, &why) && (parts.key.empty() || take(parts.key, parts.value, &why))) return;
		if (++bad <= kMaxWarnings && warnings)
			// The reason quotes the line, which may hold any byte from 0x80 up.
			warnings->push_back(path + ":" + std::to_string(number) + ": " + I_Printable(why));
	});
	const size_t hidden = bad > kMaxWarnings ? bad - kMaxWarnings : 0;
	if (hidden > 0 && warnings)
		warnings->push_back(path + ": " + std::to_string(hidden) + " more bad line" + (hidden > 1 ? "s" : "") +
		                    " not shown");
}

void I_ReadSettings(const std::string& path, const SettingTaker& take, std::vector<std::string>* warnings) {
	std::string text, why;
	switch (ReadText(path, &text, &why)) {
	case ReadResult::kRead: I_ParseSettings(text, path, take, warnings); return;
	case ReadResult::kMissing: return;
	case ReadResult::kFailed: break;
	}
	if (warnings) warnings->push_back("cannot read " + path + ": " + why);
}

bool I_SettingInText(const std::string& text, const std::string& key, const std::string& value,
                     std::string* updated, std::string* why) {
	if (!ReadsBack(key, value, why)) return false;
	if (!WithSetting(text, key, value, updated)) {
		*why = "the line for " + key + " would be longer than " + std::to_string(kMaxLineLength) + " characters";
		return false;
	}
	// What the reader would refuse is never written: every setting would be lost.
	if (updated->size() > kMaxFileBytes) {
		*why = "it would grow past 64 KiB, the most a settings file may hold";
		return false;
	}
	return true;
}

bool I_WriteSetting(const std::string& path, const std::string& key, const std::string& value,
                    const std::string& newFile, std::string* error) {
	const auto fail = [&](const std::string& message) {
		if (error) *error = message;
		return false;
	};
	if (path.empty()) return fail("cannot write the settings: there is no settings file (no HOME)");
	std::string why;
	if (!ReadsBack(key, value, &why)) return fail(I_CannotWrite(path, why));

	// The folders first: where one is missing, so is the file, and a file
	// in a folder's place is named as such.
	std::string target;
	if (!I_FollowLinks(path, &target, &why)) return fail(I_CannotWrite(path, why));
	if (!MakeFolders(target, &why)) return fail(I_CannotWrite(target, why));
	std::string text;
	switch (ReadText(target, &text, &why)) {
	case ReadResult::kRead: break;
	case ReadResult::kMissing: text = newFile; break;
	case ReadResult::kFailed: return fail("cannot read " + target + ": " + why);
	}
	std::string updated;
	if (!I_SettingInText(text, key, value, &updated, &why)) return fail(I_CannotWrite(target, why));
	if (updated == text) return true;
	std::string written;
	if (!I_WriteFileAtomically(target, updated.data(), updated.size(), &written)) return fail(written);
	return true;
}
