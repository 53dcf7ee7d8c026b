// What a key press means to the game or to the port, whichever display
// heard it. Each display names its keys as the window does (SDL's names,
// the ones the settings file's bindings use: "J", "Left", "Keypad 4",
// "Return", "Space") and says which modifiers were held and what the press
// typed; the rules that make keys of that are here, once, for the window
// (sdl/vid_sdl_keys.cpp) and the page (web/vid_web_keys.cpp).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "i_keyboard.h"
#include "vid_controls.h"

// The modifiers held, as the window tells them apart.
struct KeyModifiers {
	bool ctrl = false;
	bool leftAlt = false;
	bool rightAlt = false;  // AltGr on many layouts
	bool mode = false;      // the mode key, AltGr on some systems
	bool gui = false;       // the Windows or Command key
};

enum class KeyAction {
	None,              // not for the game
	GameKey,           // the key goes to the game's queue
	ToggleFullscreen,  // Alt+Enter, F11
	Screenshot,        // F12
	Pause,             // Pause: the port's pause goes on or off
};

struct KeyResult {
	KeyAction action = KeyAction::None;
	KeyCode key{0, 0};  // for GameKey
	// The keypad: a navigation key only when the same press types no text
	// (with Num Lock on it types a digit). The typed text decides, not the
	// reported Num Lock state, which can disagree with the real one.
	bool yieldsToText = false;
	// A bound key's press gives its control, never its typed text as well.
	bool ownsText = false;
};

// The keys the bindings name, each by the display's own name for the key a
// binding means: nameOf("space") is "Space", nameOf("j") is "J", and empty
// for a name the display has no key of (and for a pad's button). Until
// they are given, the defaults. A default key bound to nothing any more
// gives nothing; a key no binding ever names goes on as below.
void VID_BindKeyNames(const std::vector<Binding>& bindings, std::string (*nameOf)(const std::string& name));

// A key press (or its repeat), the key by its name. A bound key gives its
// control (Enter, Esc and the arrows are bound by default). Otherwise a key
// with no typed text of its own gives its key: Backspace, Tab, the other
// extended keys and the keypad's navigation keys; printable keys give None
// here, their character comes from the typed text.
KeyResult VID_KeyDown(std::string_view name, const KeyModifiers& mods, bool repeat);

// Typed text (UTF-8): one key per printable ASCII character, appended to
// keys. mods are the modifiers of the press that typed it.
void VID_KeyText(std::string_view utf8, const KeyModifiers& mods, std::vector<KeyCode>* keys);

// A press heard together with the text it typed, as the page hears it: the
// keys both give, appended to keys, as the window would take the press and
// then its text. Returns what the press is for.
KeyAction VID_KeyPress(std::string_view name, std::string_view text, const KeyModifiers& mods, bool repeat,
                       std::vector<KeyCode>* keys);
