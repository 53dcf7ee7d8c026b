// The small text files the machine reads: scripts and the settings file.
// Their shared parts: lines, the bytes a line may hold, quoting in messages,
// and a bounded read of the whole file.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

bool I_IsBlank(char c);  // a space or a tab
bool I_IsDigit(char c);  // 0 to 9

// The text without the blanks around it.
std::string_view I_Trimmed(std::string_view text);
// The text in lower case (ASCII letters only).
std::string I_Lower(std::string_view text);

// The text in double quotes, for messages.
std::string I_Quoted(std::string_view text);
// The text as a terminal may show it: each byte that is not printable
// ASCII as \xNN, so that a message never carries a control sequence or a
// broken character from a file.
std::string I_Printable(std::string_view text);

// The first fault in a line's bytes, or empty: longer than maxLength, a NUL
// byte, a control character other than a tab, or (unless nonAscii) a byte
// from 0x80 up.
std::string I_LineFault(std::string_view line, size_t maxLength, bool nonAscii);

// Calls line(number, text) for each line, numbered from 1, its LF or CRLF
// cut off; text views into the given text.
template <class Line>
void I_ForEachLine(std::string_view text, Line line) {
	size_t number = 0;
	while (!text.empty()) {
		const size_t end = text.find('\n');
		std::string_view current = text.substr(0, end);
		if (!current.empty() && current.back() == '\r') current.remove_suffix(1);
		line(++number, current);
		text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
	}
}

enum class TextRead { kRead, kMissing, kCannotOpen, kCannotRead };

// The whole file, read with a bound of maxBytes, so that a hostile file or
// a pipe that never ends costs little. regularOnly refuses anything but a
// regular file ("not a regular file"), opened without blocking, so a pipe or
// a device cannot stall the start; otherwise a pipe is read like a file. A
// file that does not exist gives kMissing; other faults give why: the
// system's reason, or "larger than 64 KiB".
TextRead I_ReadTextFile(const std::string& path, size_t maxBytes, bool regularOnly, std::string* text,
                        std::string* why);
