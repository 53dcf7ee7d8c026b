// What the port draws over the frozen picture while the game is paused:
// the picture darkened, and "PAUSED" in the machine's own glyphs, large, in
// the middle. Both displays draw it from these rectangles, so it looks the
// same in the window and in the browser; it never reaches the game's screen,
// so shots and screenshots never show it.
#pragma once
#include <vector>

// A rectangle in the 320 x 200 picture's pixels (it may be drawn at any
// size the picture is shown at).
struct OverlayRect {
	int x, y, w, h;
	bool operator==(const OverlayRect&) const = default;
};

// How much of the picture's brightness shows through while paused, 0 to 255.
constexpr int kPausedBrightness = 96;

// The rectangles that make up "PAUSED": runs of glyph pixels, each pixel
// kPausedScale times larger than the picture's.
constexpr int kPausedScale = 3;
const std::vector<OverlayRect>& I_PausedText();
