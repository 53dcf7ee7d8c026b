// The 8 x 8 text glyphs, ASCII 32 to 126. Row 0 is the top row; bit 7 of a
// row byte is the leftmost pixel. Other codes draw as a blank cell.
#pragma once
#include <cstdint>

const uint8_t* I_Glyph(uint8_t ch);  // 8 row bytes
