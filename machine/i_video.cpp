// The screen memory and the colour table of the stand-in PC.
#include "i_video.h"

#include <cstring>

static uint8_t screenPixels[kScreenW * kScreenH];
static DacEntry dacTable[256];
static bool graphicsMode = false;
static bool videoChanged = false;

uint8_t* I_Screen() { return screenPixels; }

void I_MarkScreenChanged() { videoChanged = true; }

void I_SetDac(int index, int r, int g, int b) {
	// The DAC takes the low byte of each value and keeps its low 6 bits.
	const DacEntry entry{static_cast<uint8_t>(r & 63), static_cast<uint8_t>(g & 63),
	                     static_cast<uint8_t>(b & 63)};
	DacEntry& slot = dacTable[index & 255];
	if (slot != entry) {
		slot = entry;
		videoChanged = true;
	}
}

DacEntry I_GetDac(int index) { return dacTable[index & 255]; }

const DacEntry* I_DacTable() { return dacTable; }

bool I_InGraphicsMode() { return graphicsMode; }

void I_EnterGraphicsMode() {
	if (graphicsMode) return;
	graphicsMode = true;
	std::memset(screenPixels, 0, sizeof screenPixels);
	I_DefaultPalette(dacTable);
	videoChanged = true;
}

void I_LeaveGraphicsMode() {
	// The picture and the table stay in memory, so a test can look at what
	// the program left behind.
	graphicsMode = false;
}

// One block of the colour ring: 24 hues going blue, magenta, red, yellow,
// green, cyan and back, with the five levels low .. high of that block.
static void RingBlock(DacEntry* out, const uint8_t level[5]) {
	const uint8_t lo = level[0], hi = level[4];
	int n = 0;
	for (int i = 0; i <= 4; i++) out[n++] = {level[i], lo, hi};      // red rises
	for (int i = 3; i >= 0; i--) out[n++] = {hi, lo, level[i]};      // blue falls
	for (int i = 1; i <= 4; i++) out[n++] = {hi, level[i], lo};      // green rises
	for (int i = 3; i >= 0; i--) out[n++] = {level[i], hi, lo};      // red falls
	for (int i = 1; i <= 4; i++) out[n++] = {lo, hi, level[i]};      // blue rises
	for (int i = 3; i >= 1; i--) out[n++] = {lo, level[i], hi};      // green falls
}

void I_DefaultPalette(DacEntry out[256]) {
	// The 16 colours of the colour graphics adapter.
	for (int i = 0; i < 16; i++) {
		const uint8_t bright = (i & 8) ? 21 : 0;
		uint8_t r = ((i & 4) ? 42 : 0) + bright;
		uint8_t g = ((i & 2) ? 42 : 0) + bright;
		const uint8_t b = ((i & 1) ? 42 : 0) + bright;
		if (i == 6) g = 21;  // brown, not dark yellow
		out[i] = {r, g, b};
	}
	static const uint8_t greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
	for (int i = 0; i < 16; i++) out[16 + i] = {greys[i], greys[i], greys[i]};
	// Three intensities, each at three saturations.
	static const uint8_t levels[9][5] = {
		{0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
		{0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
		{0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},
	};
	for (int block = 0; block < 9; block++) RingBlock(out + 32 + 24 * block, levels[block]);
	for (int i = 248; i < 256; i++) out[i] = {0, 0, 0};
}

bool I_TakeVideoChanged() {
	const bool changed = videoChanged;
	videoChanged = false;
	return changed;
}
