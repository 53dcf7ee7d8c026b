// The keys as the PC's: the navigation and function keys as extended keys,
// typed text as characters, and the port's own keys (fullscreen,
// screenshot, pause) set apart from the game's.
#include "vid_keys.h"

#include <map>

namespace {

using KeyMap = std::map<std::string, Control, std::less<>>;

// The defaults' names are the window's own names of their keys already.
KeyMap DefaultKeys() {
	KeyMap keys;
	for (const Binding& binding : VID_DefaultBindings())
		if (!VID_IsPadName(binding.name)) keys[binding.name] = binding.control;
	return keys;
}

// The keys the defaults name, and the keys bound now: the defaults until
// the display binds its own.
const KeyMap defaultKeys = DefaultKeys();
KeyMap bound = defaultKeys;

KeyResult GameKey(uint8_t ch, uint8_t scan) { return {KeyAction::GameKey, KeyCode{ch, scan}}; }

KeyResult PortKey(KeyAction action, bool repeat) {
	// A port key acts once per press: a held F11 must not flicker the window.
	return repeat ? KeyResult{} : KeyResult{action, {}};
}

struct NamedScan {
	std::string_view name;
	uint8_t scan;
};

// The PC's scan codes of the navigation and function keys.
constexpr NamedScan kExtended[] = {
    {"Home", Scan::Home}, {"End", Scan::End},   {"PageUp", Scan::PgUp}, {"PageDown", Scan::PgDn},
    {"Insert", Scan::Ins}, {"Delete", Scan::Del}, {"F1", Scan::F1},     {"F2", Scan::F1 + 1},
    {"F3", Scan::F1 + 2}, {"F4", Scan::F1 + 3}, {"F5", Scan::F1 + 4},   {"F6", Scan::F1 + 5},
    {"F7", Scan::F1 + 6}, {"F8", Scan::F1 + 7}, {"F9", Scan::F1 + 8},   {"F10", Scan::F10},
};

// The keypad's keys as navigation keys (Num Lock off); 5 and the rest have none.
constexpr NamedScan kKeypad[] = {
    {"Keypad 8", Scan::Up},   {"Keypad 2", Scan::Down}, {"Keypad 4", Scan::Left}, {"Keypad 6", Scan::Right},
    {"Keypad 7", Scan::Home}, {"Keypad 1", Scan::End},  {"Keypad 9", Scan::PgUp}, {"Keypad 3", Scan::PgDn},
    {"Keypad 0", Scan::Ins},  {"Keypad .", Scan::Del},
};

template <size_t N>
uint8_t ScanOf(const NamedScan (&table)[N], std::string_view name) {
	for (const NamedScan& key : table)
		if (key.name == name) return key.scan;
	return 0;
}

}  // namespace

void VID_BindKeyNames(const std::vector<Binding>& bindings, std::string (*nameOf)(const std::string& name)) {
	bound.clear();
	for (const Binding& binding : bindings) {
		if (VID_IsPadName(binding.name)) continue;
		if (std::string name = nameOf(binding.name); !name.empty()) bound[std::move(name)] = binding.control;
	}
}

KeyResult VID_KeyDown(std::string_view name, const KeyModifiers& mods, bool repeat) {
	const bool alt = mods.leftAlt || mods.rightAlt;
	const bool enter = name == "Return" || name == "Keypad Enter";
	if (enter && alt && !(mods.ctrl || mods.gui)) return PortKey(KeyAction::ToggleFullscreen, repeat);
	const bool shortcut = mods.ctrl || alt || mods.gui;
	if (const auto found = bound.find(name); found != bound.end()) {
		// The port's keys act with any modifier; the PC's Pause key never
		// reached the keyboard buffer either. Shortcuts of the desktop and
		// the window manager are not typing.
		KeyResult result;
		switch (found->second) {
		case Control::Pause: result = PortKey(KeyAction::Pause, repeat); break;
		case Control::Fullscreen: result = PortKey(KeyAction::ToggleFullscreen, repeat); break;
		case Control::Screenshot: result = PortKey(KeyAction::Screenshot, repeat); break;
		default:
			if (!shortcut) result = {KeyAction::GameKey, *VID_ControlKey(found->second)};
			break;
		}
		result.ownsText = true;
		return result;
	}
	// A default key the player bound to nothing: it gives nothing, not even
	// its typed character.
	if (defaultKeys.count(name)) return KeyResult{KeyAction::None, {}, false, true};
	if (shortcut) return {};

	// Return, Keypad Enter, Escape and the arrows are bound by default, so
	// they never come this far.
	if (name == "Backspace") return GameKey(8, 0);
	if (name == "Tab") return GameKey(9, 0);
	if (const uint8_t scan = ScanOf(kExtended, name)) return GameKey(0, scan);
	if (const uint8_t scan = ScanOf(kKeypad, name)) {
		KeyResult result = GameKey(0, scan);
		result.yieldsToText = true;
		return result;
	}
	return {};
}

void VID_KeyText(std::string_view utf8, const KeyModifiers& mods, std::vector<KeyCode>* keys) {
	// AltGr types characters on many layouts; it shows as right Alt (or the
	// mode key), and on some systems as Ctrl together with right Alt.
	const bool altGr = (mods.rightAlt || mods.mode) && !mods.leftAlt;
	if (mods.leftAlt || mods.gui || (mods.ctrl && !altGr)) return;
	// Every byte of a non-ASCII character is 128 or above, so skipping those
	// bytes skips whole characters.
	for (const char byte : utf8) {
		const auto c = static_cast<unsigned char>(byte);
		if (c >= 32 && c <= 126) keys->push_back(KeyCode{c, 0});
	}
}

KeyAction VID_KeyPress(std::string_view name, std::string_view text, const KeyModifiers& mods, bool repeat,
                       std::vector<KeyCode>* keys) {
	const KeyResult result = VID_KeyDown(name, mods, repeat);
	// The keypad's digit, typed with Num Lock on, takes the navigation key's place.
	if (result.action == KeyAction::GameKey && !(result.yieldsToText && !text.empty())) keys->push_back(result.key);
	if (!result.ownsText) VID_KeyText(text, mods, keys);
	return result.action;
}
