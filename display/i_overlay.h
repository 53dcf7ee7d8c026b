// What the port draws over the picture: while paused, the picture darkened
// and "PAUSED" in the machine's own glyphs, large, in the middle, how to go
// on under it; a note along the bottom for a moment ("saved NAME"). Every display draws the same
// shapes, so the window and the browser look the same; none of it reaches
// the game's screen, so shots and screenshots never show it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "vid_backend.h"

// A rectangle in the 320 x 200 picture's pixels (it may be drawn at any
// size the picture is shown at).
struct OverlayRect {
	int x, y, w, h;
	bool operator==(const OverlayRect&) const = default;
};

// A rectangle in a colour; alpha 255 covers the picture, less lets it show
// through (the colour is blended over it by alpha / 255).
struct OverlayShape {
	OverlayRect rect;
	uint8_t r, g, b, alpha;
	bool operator==(const OverlayShape&) const = default;
};

// How much of the picture's brightness shows through while paused, 0 to 255.
constexpr int kPausedBrightness = 96;

// The rectangles that make up "PAUSED": runs of glyph pixels, each pixel
// kPausedScale times larger than the picture's.
constexpr int kPausedScale = 3;
const std::vector<OverlayRect>& I_PausedText();

// A note is at most this many lines of this many characters, broken
// between words; longer text is cut with "...".
constexpr int kNoteLines = 2, kNoteColumns = 38;
// The lines of a note as they are drawn.
std::vector<std::string> I_NoteLines(const std::string& note);

// The shapes of the view, in the order they are drawn.
std::vector<OverlayShape> I_OverlayShapes(const PortView& view);

// The picture's colour under a shape: c blended with the shape's colour.
inline uint8_t I_Blend(uint8_t c, uint8_t over, uint8_t alpha) {
	return static_cast<uint8_t>((c * (255 - alpha) + over * alpha) / 255);
}
