/*
 * Reads unsigned decimal numbers strictly: text with a sign, a blank or anything left over is
 * refused. Both readers check the digits first and then let std::from_chars convert, which does
 * not depend on the locale.
 */
#include "i_number.h"

#include <algorithm>
#include <charconv>

#include "i_text.h"

namespace {

bool AllDigits(std::string_view text) { return !text.empty() && std::all_of(text.begin(), text.end(), I_IsDigit); }

std::string NotAWholeNumber(std::string_view text) { return I_Quoted(text) + " is not a whole number"; }

}  // namespace

bool I_ReadNumber(std::string_view text, int64_t low, int64_t high, int64_t* value, std::string* why) {
	const auto range = [&] {
		*why = std::string(text) + " is out of range (" + std::to_string(low) + " to " + std::to_string(high) + ")";
		return false;
	};
	// from_chars alone would take a leading minus sign.
	if (!AllDigits(text)) {
		*why = NotAWholeNumber(text);
		return false;
	}
	uint64_t number = 0;
	const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
	if (error == std::errc::result_out_of_range) return range();
	if (error != std::errc() || end != text.data() + text.size()) {
		*why = NotAWholeNumber(text);
		return false;
	}
	// 9223372036854775808 fits the unsigned type but not int64_t, so it must be caught before the
	// cast, which would turn it negative and print a misleading comparison.
	if (number > static_cast<uint64_t>(INT64_MAX)) return range();
	const auto signedNumber = static_cast<int64_t>(number);
	if (signedNumber < low || signedNumber > high) return range();
	*value = signedNumber;
	return true;
}

bool I_ReadDecimal(std::string_view text, double* value) {
	const size_t point = text.find('.');
	// Without a point, find gives npos and this is the whole text. Digits are needed on both sides
	// of a point, so "5." and ".5" are refused.
	const std::string_view whole = text.substr(0, point);
	if (!AllDigits(whole)) return false;
	if (point != std::string_view::npos && !AllDigits(text.substr(point + 1))) return false;
	const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
	return error == std::errc() && end == text.data() + text.size();
}
