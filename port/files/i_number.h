// Numbers as scripts, the command line and the settings file write them:
// plain digits, no sign, no blanks, read the C locale's way.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// A whole number from low to high. Otherwise false, with why saying what is
// wrong in words that follow the field's name: "\"3x\" is not a whole
// number" or "0 is out of range (1 to 1000)".
bool I_ReadNumber(std::string_view text, int64_t low, int64_t high, int64_t* value, std::string* why);

// Digits with an optional fraction ("45296.5"): no sign, exponent, inf or nan.
bool I_ReadDecimal(std::string_view text, double* value);
