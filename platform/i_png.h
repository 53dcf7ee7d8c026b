// Pictures as 8-bit indexed PNG files whose palette is the colour table.
#pragma once
#include <cstdint>
#include <string>

#include "i_video.h"

// Writes a 320 x 200 picture; each 6-bit component v becomes (v << 2) | (v >> 4).
bool I_WritePng(const std::string& path, const uint8_t* pixels, const DacEntry* palette,
                std::string* error);
