// The browser's keys by the window's names for them, for the rules every
// display shares (vid_keys.h): the page hands the program a key press as
// the browser tells it, and it is taken here as the window would take it.
// Pure functions, open to the native tests.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "vid_keys.h"

// A key press as a KeyboardEvent tells it.
struct BrowserKey {
	std::string_view key;   // what it types or does: "j", "J", "@", "ArrowLeft", "Enter"
	std::string_view code;  // where it sits: "KeyJ", "Digit3", "Numpad4"
	// What the key types by itself on the layout in use, where the browser
	// says (its keyboard layout map; not every browser has one): "j" for
	// Shift+J or AltGr+J alike. Empty where it does not say.
	std::string_view base = {};
	bool shift = false, ctrl = false, alt = false, altGraph = false, meta = false;
	bool repeat = false;
};

// The window's name of the key pressed ("J", "Left", "Keypad 4", "Space");
// empty for one the window's names have no counterpart of here.
std::string VID_BrowserKeyName(const BrowserKey& press);
// The window's name of the key a binding names ("space" is "Space", "j" is
// "J"), as far as a browser has such a key; empty for none.
std::string VID_BrowserKeyNamed(const std::string& name);
// The keys the press gives, appended to keys, and what it is for, by the
// bindings given to VID_BindKeyNames with VID_BrowserKeyNamed.
KeyAction VID_BrowserKeyPress(const BrowserKey& press, std::vector<KeyCode>* keys);
