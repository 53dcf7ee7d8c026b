// The window library's keys as the PC's: the keyboard's navigation and
// function keys as extended keys, typed text as characters, and the port's
// own keys (fullscreen, screenshot, pause) set apart from the game's.
#include "vid_sdl_keys.h"

#include <map>

namespace {

// The keycode of a binding's key; SDLK_UNKNOWN for a pad's button.
SDL_Keycode KeyOf(const Binding& binding) {
	if (VID_IsPadName(binding.name)) return SDLK_UNKNOWN;
	return SDL_GetKeyFromName(binding.name.c_str());
}

std::map<SDL_Keycode, Control> Bind(const std::vector<Binding>& bindings) {
	std::map<SDL_Keycode, Control> keys;
	for (const Binding& binding : bindings)
		if (const SDL_Keycode key = KeyOf(binding); key != SDLK_UNKNOWN) keys[key] = binding.control;
	return keys;
}

// The keys the defaults name, and the keys bound now: the defaults until
// the window binds its own.
const std::map<SDL_Keycode, Control> defaultKeys = Bind(VID_DefaultBindings());
std::map<SDL_Keycode, Control> bound = defaultKeys;

constexpr Uint16 kCtrl = KMOD_CTRL;
constexpr Uint16 kAlt = KMOD_ALT;
constexpr Uint16 kGui = KMOD_GUI;

KeyResult GameKey(uint8_t ch, uint8_t scan) { return {KeyAction::GameKey, KeyCode{ch, scan}}; }

KeyResult PortKey(KeyAction action, bool repeat) {
	// A port key acts once per press: a held F11 must not flicker the window.
	return repeat ? KeyResult{} : KeyResult{action, {}};
}

// The PC's scan code of a navigation or function key; 0 for any other key.
uint8_t ExtendedScan(SDL_Keycode keycode) {
	switch (keycode) {
	case SDLK_HOME: return Scan::Home;
	case SDLK_END: return Scan::End;
	case SDLK_PAGEUP: return Scan::PgUp;
	case SDLK_PAGEDOWN: return Scan::PgDn;
	case SDLK_INSERT: return Scan::Ins;
	case SDLK_DELETE: return Scan::Del;
	default: break;
	}
	if (keycode >= SDLK_F1 && keycode <= SDLK_F10)
		return static_cast<uint8_t>(Scan::F1 + (keycode - SDLK_F1));
	return 0;
}

// The keypad's keys as navigation keys (Num Lock off); 0 for 5 and the rest.
uint8_t KeypadScan(SDL_Keycode keycode) {
	switch (keycode) {
	case SDLK_KP_8: return Scan::Up;
	case SDLK_KP_2: return Scan::Down;
	case SDLK_KP_4: return Scan::Left;
	case SDLK_KP_6: return Scan::Right;
	case SDLK_KP_7: return Scan::Home;
	case SDLK_KP_1: return Scan::End;
	case SDLK_KP_9: return Scan::PgUp;
	case SDLK_KP_3: return Scan::PgDn;
	case SDLK_KP_0: return Scan::Ins;
	case SDLK_KP_PERIOD: return Scan::Del;
	default: return 0;
	}
}

}  // namespace

void VID_BindKeys(const std::vector<Binding>& bindings) { bound = Bind(bindings); }

bool VID_KnowsKey(const std::string& name) { return SDL_GetKeyFromName(name.c_str()) != SDLK_UNKNOWN; }

KeyResult VID_TranslateKeyDown(SDL_Keycode keycode, Uint16 mod, bool repeat) {
	const bool enter = keycode == SDLK_RETURN || keycode == SDLK_KP_ENTER;
	if (enter && (mod & kAlt) && !(mod & (kCtrl | kGui)))
		return PortKey(KeyAction::ToggleFullscreen, repeat);
	const bool shortcut = (mod & (kCtrl | kAlt | kGui)) != 0;
	if (const auto found = bound.find(keycode); found != bound.end()) {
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
	if (defaultKeys.count(keycode)) return KeyResult{KeyAction::None, {}, false, true};
	if (shortcut) return {};

	// Return, Keypad Enter, Escape and the arrows are bound by default, so
	// they never come this far.
	if (keycode == SDLK_BACKSPACE) return GameKey(8, 0);
	if (keycode == SDLK_TAB) return GameKey(9, 0);
	if (const uint8_t scan = ExtendedScan(keycode)) return GameKey(0, scan);
	if (const uint8_t scan = KeypadScan(keycode)) {
		KeyResult result = GameKey(0, scan);
		result.yieldsToText = true;
		return result;
	}
	return {};
}

void VID_TranslateText(const char* utf8, Uint16 mod, std::vector<KeyCode>* keys) {
	// AltGr types characters on many layouts; it shows as right Alt (or the
	// mode key), and on some systems as Ctrl together with right Alt.
	const bool altGr = (mod & (KMOD_RALT | KMOD_MODE)) && !(mod & KMOD_LALT);
	if ((mod & (KMOD_LALT | kGui)) || ((mod & kCtrl) && !altGr)) return;
	// Every byte of a non-ASCII character is 128 or above, so skipping those
	// bytes skips whole characters.
	for (const char* p = utf8; *p; p++) {
		const auto c = static_cast<unsigned char>(*p);
		if (c >= 32 && c <= 126) keys->push_back(KeyCode{c, 0});
	}
}

