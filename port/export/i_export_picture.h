// The picture for sharing, the same in both editions: the screen in colour,
// 4:3 with tall pixels in the middle of the frame (black bars around it when
// the frame is another shape), scaled as the window scales it: by whole
// factors first, the last stretch smoothed. FFmpeg's converter only turns
// it into the encoder's colours (i_export_av_picture.cpp); the page's
// encoder takes it as it is (i_export_web.cpp).
#pragma once
#include <cstdint>

#include "i_video.h"

// The order of a pixel's four bytes in memory: FFmpeg's bgra, or the
// browser's RGBA.
enum class PictureBytes { Bgra, Rgba };

// Makes ready for frames of width x height, rows pitch bytes apart, and
// paints frame (one of them) opaque black: the bars stay as they are.
void I_LayOutSharePicture(int width, int height, PictureBytes order, uint8_t* frame, int pitch);
// Draws the screen into a frame laid out so.
void I_DrawSharePicture(const uint8_t* pixels, const DacEntry* palette, uint8_t* frame, int pitch);
