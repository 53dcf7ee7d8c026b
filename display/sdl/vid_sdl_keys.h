// The window library's keys as the PC's: what a key press means to the
// game or to the port, and typed text as characters. Pure functions, open to
// the tests; key and modifier values are the window library's own.
#pragma once
#include <SDL_keyboard.h>

#include <vector>

#include "i_keyboard.h"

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
};

// A key press (or its repeat) that has no typed text of its own: Enter, Esc,
// Backspace, Tab, the extended keys, the keypad's navigation keys and the
// port keys. Printable keys give None here; their character comes from the
// typed text.
KeyResult VID_TranslateKeyDown(SDL_Keycode keycode, Uint16 mod, bool repeat);

// Typed text (UTF-8): one key per printable ASCII character, appended to keys.
// mod is the modifier state of the key press that typed it.
void VID_TranslateText(const char* utf8, Uint16 mod, std::vector<KeyCode>* keys);
