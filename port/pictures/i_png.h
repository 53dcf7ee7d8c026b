// Pictures as 8-bit indexed PNG files whose palette is the colour table.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "i_video.h"

// What a picture file holds: the screen as it is, 320 x 200 in pixels 5
// wide to 6 tall (a pHYs chunk of 6 pixels a unit across to 5 down says so,
// for the viewers that read it to show 4:3), or each pixel blown up to a
// block of 5 x 6, 1600 x 1200 in square pixels (its pHYs says 1 : 1).
enum class PictureSize { k320x200, k1600x1200 };

// The picture as a PNG file's bytes, the same in both editions; each 6-bit
// component v becomes (v << 2) | (v >> 4).
std::vector<uint8_t> I_EncodePng(const uint8_t* pixels, const DacEntry* palette, PictureSize size);
// The same, written whole or not at all; false with why.
bool I_WritePng(const std::string& path, const uint8_t* pixels, const DacEntry* palette, PictureSize size,
                std::string* error);
