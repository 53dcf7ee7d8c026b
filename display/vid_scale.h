// The window backend's pure parts, open to the tests: picture geometry, the
// palette's expansion to true colour, the picture's scaling, the choice of
// renderer and the key translation. None of them needs a display. Key and
// modifier values are the window library's own.
#pragma once
#include <SDL_keyboard.h>

#include <cstdint>
#include <vector>

#include "i_keyboard.h"
#include "i_video.h"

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

// The 320 x 200 picture's base shape: 4:3 (320 x 240), or 16:10 with square
// pixels.
int VID_BaseHeight(bool squarePixels);

// The largest whole multiple of the base shape whose window, frame included,
// fits the usable desktop; at least 1.
int VID_FittingScale(int usableW, int usableH, bool squarePixels);

// The largest rectangle of the picture's shape centred in the drawable.
// False when the drawable has no area (a minimised window).
bool VID_DestinationRect(int drawableW, int drawableH, bool squarePixels, int* x, int* y, int* w,
                         int* h);

// Whole factors for the nearest-neighbour prescale: the smallest multiples of
// the screen that reach the destination size, so the final linear stretch
// only ever shrinks (by less than one source pixel's worth) and no row or
// column comes out twice as thick as its neighbours. Capped at maxFactor.
void VID_PrescaleFactors(int destW, int destH, int maxFactor, int* kx, int* ky);

// The palette of 6-bit components as 0xAARRGGBB, each component widened so
// that 0 stays 0 and 63 becomes 255.
void VID_ExpandPalette(const DacEntry* palette, uint32_t out[256]);

// The 320 x 200 indexed screen in colour, blown up by whole factors with
// nearest-neighbour: every pixel written kx times across, every row ky times
// down, into out, a picture of 320 * kx by 200 * ky whose rows start pitch
// bytes apart. kx and ky are 1 or more.
void VID_PrescaleScreen(const uint8_t* pixels, const uint32_t colours[256], int kx, int ky,
                        void* out, int pitch);

// The same picture then stretched linearly to destW x destH, as a graphics
// card's linear filter stretches it: each destination pixel sampled at its
// centre from the two nearest blown-up lines each way. Where both fall on the
// same screen line the pixel is that line's colour, unmixed. out holds
// destW x destH pixels, rows pitch bytes apart.
void VID_ScaleScreen(const uint8_t* pixels, const uint32_t colours[256], int kx, int ky,
                     int destW, int destH, void* out, int pitch);

// Whether a graphics library's device name (as it reports it) is one that
// draws on the processor, emulating a graphics card.
bool VID_IsGraphicsCardEmulator(const char* deviceName);
