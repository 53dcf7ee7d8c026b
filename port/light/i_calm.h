// The calm presentation: a picture made from the game's own, frame by frame,
// for the window, the page and whatever else shows the game, in which the
// flash report finds no flashing: the colours change gently and at most a
// flash and a half a second, and while a large part of the picture flickers,
// the whole of it is dimmed. Its shapes are always the game's picture of the
// frame. It changes only what is shown: the game, its screen and its colour
// table are never touched.
//
// It is still an indexed picture, 320 x 200 indices and 256 six-bit colours,
// so whatever shows or saves the game's picture takes it unchanged. It
// depends only on the frames so far, its limits counted in game time, so a
// replay, or a seek from the start, shows the same calm picture at any
// frame rate.
#pragma once
#include <cstdint>

#include "i_video.h"

// Starts afresh for frames shown at fps frames a second.
void I_CalmStart(int fps);
// Takes the game's picture of the next frame; true when the calm picture
// changed.
bool I_CalmFrame(const uint8_t* pixels, const DacEntry* palette);
// The calm picture of the last frame taken.
const uint8_t* I_CalmPixels();
const DacEntry* I_CalmPalette();
