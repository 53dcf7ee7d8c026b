// The drifting rainbow palette.
#pragma once
#include <cstdint>

struct Rgb16 {
	int16_t r, g, b;
};

// The colour of entry i (1..255) at phase time t; each component 1..63.
Rgb16 RainbowColour(int16_t i, float t);
// Writes entries first to 255 of the rainbow at phase time t.
void WriteRainbow(int16_t first, float t);
// Writes entries 1 to 255 of the rainbow at t = Clock x Speed.
void CyclePalette();
