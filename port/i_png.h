// Pictures as 8-bit indexed PNG files whose palette is the colour table.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "i_video.h"

// The 320 x 200 picture as a PNG; each 6-bit component v becomes
// (v << 2) | (v >> 4).
bool I_EncodePng(const uint8_t* pixels, const DacEntry* palette, std::vector<uint8_t>* out,
                 std::string* error);
// The same, written whole or not at all.
bool I_WritePng(const std::string& path, const uint8_t* pixels, const DacEntry* palette,
                std::string* error);
