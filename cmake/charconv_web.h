// The double overloads of std::from_chars and std::to_chars that the
// port's number code uses, for a C++ library that lacks them (the one of
// Debian's Emscripten 3.1.6). The web build includes this before every
// file. The C library does the work, in the C locale the program never
// leaves: strtod reads correctly rounded, and the shortest fixed text that
// reads back the same is the one printf gives at the fewest decimals that do
// (the fixed format is the only one used).
#pragma once
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

#if !defined(__cpp_lib_to_chars)
namespace std {

inline from_chars_result from_chars(const char* first, const char* last, double& value) {
	// strtod would also take leading blanks, a plus sign and hexadecimal.
	const char* digits = first != last && *first == '-' ? first + 1 : first;
	if (digits == last || *digits == ' ' || *digits == '\t' || *digits == '+') return {first, errc::invalid_argument};
	std::string text(first, last);
	if (last - digits >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
		text.resize(static_cast<size_t>(digits - first) + 1);
	char* end = nullptr;
	errno = 0;
	const double read = std::strtod(text.c_str(), &end);
	if (end == text.c_str()) return {first, errc::invalid_argument};
	const char* ptr = first + (end - text.c_str());
	if (errno == ERANGE) return {ptr, errc::result_out_of_range};
	value = read;
	return {ptr, errc()};
}

inline to_chars_result to_chars(char* first, char* last, double value, chars_format format) {
	if (format != chars_format::fixed) return {last, errc::value_too_large};
	char text[1200];
	int length = 0;
	for (int decimals = 0; decimals <= 1074; decimals++) {
		length = std::snprintf(text, sizeof text, "%.*f", decimals, value);
		if (std::strtod(text, nullptr) == value || value != value) break;
	}
	if (length < 0 || length > last - first) return {last, errc::value_too_large};
	for (int i = 0; i < length; i++) first[i] = text[i];
	return {first + length, errc()};
}

}  // namespace std
#endif
