// The window library's keys as the PC's: what a key press means to the
// game or to the port, and typed text as characters. Pure functions, open to
// the tests; key and modifier values are the window library's own.
#pragma once
#include <SDL_keyboard.h>

#include <string>
#include <vector>

#include "i_keyboard.h"
#include "vid_controls.h"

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

// The keys the bindings name (a key's own name is SDL's, as
// SDL_GetKeyName gives it); until they are given, the defaults. A default
// key bound to nothing any more gives nothing; a key no binding ever names
// goes on as below.
void VID_BindKeys(const std::vector<Binding>& bindings);
// Whether SDL has a key of that name.
bool VID_KnowsKey(const std::string& name);

// A key press (or its repeat). A bound key gives its control (Enter, Esc
// and the arrows are bound by default). Otherwise a key with no typed text
// of its own gives its key: Backspace, Tab, the other extended keys and the
// keypad's navigation keys; printable keys give None here, their character
// comes from the typed text.
KeyResult VID_TranslateKeyDown(SDL_Keycode keycode, Uint16 mod, bool repeat);

// Typed text (UTF-8): one key per printable ASCII character, appended to keys.
// mod is the modifier state of the key press that typed it.
void VID_TranslateText(const char* utf8, Uint16 mod, std::vector<KeyCode>* keys);
