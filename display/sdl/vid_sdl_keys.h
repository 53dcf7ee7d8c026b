// The window library's keys as the PC's: its key codes and modifiers named
// as the window names them, for the rules every display shares
// (vid_keys.h). Open to the tests; key and modifier values are the window
// library's own.
#pragma once
#include <SDL_keyboard.h>

#include <string>
#include <vector>

#include "vid_keys.h"

// The keys the bindings name (a key's own name is SDL's, as
// SDL_GetKeyName gives it); until they are given, the defaults.
void VID_BindKeys(const std::vector<Binding>& bindings);
// Whether SDL has a key of that name.
bool VID_KnowsKey(const std::string& name);

// A key press (or its repeat), as VID_KeyDown takes it.
KeyResult VID_TranslateKeyDown(SDL_Keycode keycode, Uint16 mod, bool repeat);

// Typed text (UTF-8), as VID_KeyText takes it; mod is the modifier state of
// the key press that typed it.
void VID_TranslateText(const char* utf8, Uint16 mod, std::vector<KeyCode>* keys);
