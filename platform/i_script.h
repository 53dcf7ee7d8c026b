// Key scripts: the text format that feeds keys by frame, and that a
// recording writes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "i_keyboard.h"

struct ScriptKey {
	int64_t frame;
	KeyCode key;
};

struct Script {
	bool hasClock = false;
	double clock = 0;
	bool hasFps = false;
	int fps = 35;
	std::vector<ScriptKey> keys;  // frames never decrease
	bool hasEnd = false;
	int64_t endFrame = 0;
};

// Parses a script's text. On a bad line returns false and sets error to
// "line N: what is wrong".
bool I_ParseScript(const std::string& text, Script* script, std::string* error);
bool I_LoadScript(const std::string& path, Script* script, std::string* error);

// Number fields, as scripts and the command line write them. A whole number
// is digits only (false otherwise); one above max reads as max + 1, so the
// caller can tell "out of range" from "not a number". A decimal is digits
// with an optional fraction: no sign, exponent, inf or nan.
bool I_ReadWholeNumber(std::string_view text, uint64_t max, uint64_t* value);
bool I_ReadDecimal(std::string_view text, double* value);

// The text of one key as a script names it ("Left", "a", "scan:59").
std::string I_KeyName(KeyCode key);
