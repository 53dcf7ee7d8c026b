#pragma once
#include <cstdint>

struct Rgb16 {
	int16_t r, g, b;
};

Rgb16 RainbowColour(int16_t i, float t);
void CyclePalette();
