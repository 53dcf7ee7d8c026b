/*
 * Reads a text file whole under a byte limit, and tests, trims and quotes pieces of its text.
 * Callers split what I_ReadTextFile returns into lines and pass each one through I_LineFault
 * before taking fields from it. Faults come back as bare phrases; the caller adds the path or line
 * number. No state is kept between calls.
 */
#include "i_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

bool I_IsBlank(char c) { return c == ' ' || c == '\t'; }

bool I_IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view I_Trimmed(std::string_view text) {
	while (!text.empty() && I_IsBlank(text.front())) text.remove_prefix(1);
	while (!text.empty() && I_IsBlank(text.back())) text.remove_suffix(1);
	return text;
}

std::string I_Lower(std::string_view text) {
	std::string lower(text);
	for (char& c : lower)
		if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
	return lower;
}

std::string I_Quoted(std::string_view text) {
	// Appended piece by piece: g++ 12 warns falsely about "\"" + string.
	std::string quoted(1, '"');
	quoted.append(text);
	quoted.push_back('"');
	return quoted;
}

std::string I_Printable(std::string_view text) {
	std::string shown;
	for (const char c : text) {
		// Where char is signed, 0xC3 would be negative and print as \xFFFFFFC3.
		const auto byte = static_cast<unsigned char>(c);
		if (byte >= 0x20 && byte < 0x7F) {
			shown.push_back(c);
			continue;
		}
		char escaped[8];
		std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
		shown += escaped;
	}
	return shown;
}

std::string I_LineFault(std::string_view line, size_t maxLength, bool nonAscii) {
	if (line.size() > maxLength) return "line is longer than " + std::to_string(maxLength) + " characters";
	// The byte is formatted only once it is at fault: every line of a long
	// script passes through here.
	const auto hex = [](unsigned char byte) {
		char text[8];
		std::snprintf(text, sizeof text, "0x%02X", byte);
		return std::string(text);
	};
	for (const char c : line) {
		const auto byte = static_cast<unsigned char>(c);
		if (byte >= 0x20 && byte < 0x7F) continue;
		if (byte == 0) return "NUL byte";
		// With nonAscii set, bytes from 0x80 up pass this test and the next one too.
		if (byte >= 0x80 && !nonAscii) return "non-ASCII byte " + hex(byte);
		if ((byte < 0x20 && byte != '\t') || byte == 0x7F) return "control character " + hex(byte);
	}
	return {};
}

namespace {

std::string SizeText(size_t bytes) {
	// Whole mebibytes are shown as MiB, anything else as KiB rounded down: 65536 gives "64 KiB",
	// 64 << 20 gives "64 MiB".
	return bytes % (1 << 20) == 0 ? std::to_string(bytes >> 20) + " MiB" : std::to_string(bytes >> 10) + " KiB";
}

}  // namespace

TextRead I_ReadTextFile(const std::string& path, size_t maxBytes, bool regularOnly, std::string* text,
                        std::string* why) {
	// Without O_NONBLOCK, opening a pipe that has no writer would wait here, before fstat could
	// refuse it.
	const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | (regularOnly ? O_NONBLOCK : 0));
	if (fd < 0) {
		if (errno == ENOENT) return TextRead::kMissing;
		*why = std::strerror(errno);
		return TextRead::kCannotOpen;
	}
	const auto fail = [&](const std::string& reason) {
		// The reason is already a string by now, so close cannot disturb the errno it came from.
		close(fd);
		*why = reason;
		return TextRead::kCannotRead;
	};
	const std::string tooBig = "larger than " + SizeText(maxBytes);
	struct stat info {};
	if (fstat(fd, &info) != 0) return fail(std::strerror(errno));
	// A directory can be opened for reading, so it is caught here, ahead of the vaguer "not a
	// regular file".
	if (S_ISDIR(info.st_mode)) return fail(std::strerror(EISDIR));
	if (regularOnly && !S_ISREG(info.st_mode)) return fail("not a regular file");
	if (S_ISREG(info.st_mode) && static_cast<uint64_t>(info.st_size) > maxBytes) return fail(tooBig);
	// Read with the bound as well: a pipe has no size to ask, and a file may
	// grow while it is read.
	text->clear();
	char chunk[65536];
	while (true) {
		const ssize_t got = read(fd, chunk, sizeof chunk);
		if (got < 0 && errno == EINTR) continue;
		if (got < 0) return fail(std::strerror(errno));
		if (got == 0) break;
		// Tested before appending, so text never exceeds maxBytes; a file of exactly maxBytes is
		// accepted. After a failure text may hold the part already read.
		if (text->size() + static_cast<size_t>(got) > maxBytes) return fail(tooBig);
		text->append(chunk, static_cast<size_t>(got));
	}
	close(fd);
	return TextRead::kRead;
}
