#include "vid_web_keys.h"

#include <algorithm>
#include <cctype>

namespace {

struct Named {
	std::string_view browser;
	std::string_view window;
};

// Keys the browser names by what they do, by the window's names. The
// function keys are named alike in both (F1 to F24).
constexpr Named kByKey[] = {
    {"ArrowLeft", "Left"},   {"ArrowRight", "Right"}, {"ArrowUp", "Up"},         {"ArrowDown", "Down"},
    {"Enter", "Return"},     {"Escape", "Escape"},    {"Backspace", "Backspace"}, {"Tab", "Tab"},
    {" ", "Space"},          {"Delete", "Delete"},    {"Insert", "Insert"},       {"Home", "Home"},
    {"End", "End"},          {"PageUp", "PageUp"},    {"PageDown", "PageDown"},   {"Pause", "Pause"},
    {"CapsLock", "CapsLock"}, {"ScrollLock", "ScrollLock"}, {"PrintScreen", "PrintScreen"},
};

// Keys the browser names by where they sit: the keypad (which the browser
// names by what each key does, a digit or an arrow, as Num Lock has it) and
// the modifiers, which come in pairs.
constexpr Named kByCode[] = {
    {"Numpad0", "Keypad 0"},       {"Numpad1", "Keypad 1"},       {"Numpad2", "Keypad 2"},
    {"Numpad3", "Keypad 3"},       {"Numpad4", "Keypad 4"},       {"Numpad5", "Keypad 5"},
    {"Numpad6", "Keypad 6"},       {"Numpad7", "Keypad 7"},       {"Numpad8", "Keypad 8"},
    {"Numpad9", "Keypad 9"},       {"NumpadDecimal", "Keypad ."}, {"NumpadEnter", "Keypad Enter"},
    {"NumpadAdd", "Keypad +"},     {"NumpadSubtract", "Keypad -"}, {"NumpadMultiply", "Keypad *"},
    {"NumpadDivide", "Keypad /"},  {"NumpadEqual", "Keypad ="},   {"ShiftLeft", "Left Shift"},
    {"ShiftRight", "Right Shift"}, {"ControlLeft", "Left Ctrl"},  {"ControlRight", "Right Ctrl"},
    {"AltLeft", "Left Alt"},       {"AltRight", "Right Alt"},     {"MetaLeft", "Left GUI"},
    {"MetaRight", "Right GUI"},
};

template <size_t N>
std::string_view Find(const Named (&table)[N], std::string_view browser) {
	for (const Named& named : table)
		if (named.browser == browser) return named.window;
	return {};
}

bool SameLetters(std::string_view a, std::string_view b) {
	const auto lower = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
	return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) { return lower(x) == lower(y); });
}

// The window's name a binding's name means, in a table of them.
template <size_t N>
std::string_view WindowName(const Named (&table)[N], std::string_view name) {
	for (const Named& named : table)
		if (SameLetters(named.window, name)) return named.window;
	return {};
}

// F1 to F24, in either case.
bool IsFunctionKey(std::string_view name) {
	if (name.size() < 2 || name.size() > 3 || (name[0] != 'F' && name[0] != 'f') || name[1] == '0') return false;
	int number = 0;
	for (const char c : name.substr(1)) {
		if (c < '0' || c > '9') return false;
		number = 10 * number + (c - '0');
	}
	return number <= 24;
}

// Whether text is one character (UTF-8), not a control character.
bool OneCharacter(std::string_view text) {
	if (text.empty()) return false;
	const auto first = static_cast<unsigned char>(text[0]);
	const size_t length = first < 0x80 ? 1 : first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 0;
	return length == text.size() && !(length == 1 && (first < 32 || first == 127));
}

// A character key by the window's name: its character, a letter in upper
// case (the window names letters so).
std::string CharacterName(std::string_view character) {
	std::string name(character);
	if (name.size() == 1) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
	return name;
}

KeyModifiers Modifiers(const BrowserKey& press) {
	// The browser says AltGr apart from Alt; some systems report it as Ctrl
	// and Alt as well, as the window sees it there (right Alt, and Ctrl).
	KeyModifiers mods;
	mods.ctrl = press.ctrl;
	mods.gui = press.meta;
	if (press.altGraph) mods.rightAlt = true;
	else mods.leftAlt = press.alt;
	return mods;
}

}  // namespace

std::string VID_BrowserKeyName(const BrowserKey& press) {
	if (const std::string_view name = Find(kByCode, press.code); !name.empty()) return std::string(name);
	if (const std::string_view name = Find(kByKey, press.key); !name.empty()) return std::string(name);
	if (IsFunctionKey(press.key)) return std::string(press.key);
	// The window names a character key by what it types by itself, whatever
	// Shift or AltGr make of it. Where the browser does not say, Shift on a
	// digit still names the digit.
	if (OneCharacter(press.base) && press.base != " ") return CharacterName(press.base);
	const std::string_view digit = press.code.substr(0, 5) == "Digit" ? press.code.substr(5) : std::string_view();
	if (press.shift && digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9') return std::string(digit);
	return OneCharacter(press.key) ? CharacterName(press.key) : std::string();
}

std::string VID_BrowserKeyNamed(const std::string& name) {
	for (const std::string_view known : {WindowName(kByKey, name), WindowName(kByCode, name)})
		if (!known.empty()) return std::string(known);
	if (IsFunctionKey(name)) {
		std::string upper = name;
		upper[0] = 'F';
		return upper;
	}
	return OneCharacter(name) && name != " " ? CharacterName(name) : std::string();
}

KeyAction VID_BrowserKeyPress(const BrowserKey& press, std::vector<KeyCode>* keys) {
	const std::string_view text = OneCharacter(press.key) ? press.key : std::string_view();
	return VID_KeyPress(VID_BrowserKeyName(press), text, Modifiers(press), press.repeat, keys);
}
