#pragma once
#include <cstdint>

struct Rgb16 {
	int16_t r, g, b;
};

Rgb16 RainbowColour(int16_t i, float t);
// Entries first to 255 of the rainbow at phase time t.
void WriteRainbow(int16_t first, float t);
void CyclePalette();
