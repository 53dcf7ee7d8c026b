// Key scripts: the text format that feeds keys by frame, and that a
// recording writes.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "i_keyboard.h"

// The latest frame a script, or an option, may name.
constexpr int64_t kMaxFrame = 1000000000000;

struct ScriptKey {
	int64_t frame;
	KeyCode key;
	bool operator==(const ScriptKey&) const = default;
};

struct Script {
	std::optional<double> clock;  // seconds since midnight at the start
	std::optional<int> fps;
	std::vector<ScriptKey> keys;  // frames never decrease
	std::optional<int64_t> end;   // the boundary at which the program ends
	bool operator==(const Script&) const = default;
};

// Parses a script's text. On a bad line returns false and sets error to
// "line N: what is wrong".
bool I_ParseScript(const std::string& text, Script* script, std::string* error);
bool I_LoadScript(const std::string& path, Script* script, std::string* error);
// A script file's text, read with a bound of maxBytes; false with "cannot
// open PATH: ..." or "cannot read PATH: ...".
bool I_ReadScriptText(const std::string& path, size_t maxBytes, std::string* text, std::string* error);

// The text of one key as a script names it ("Left", "a", "scan:59").
std::string I_KeyName(KeyCode key);
