// The stand-in PC's display: a 320 x 200 screen of palette indices and a
// 256-entry colour table of 6-bit components, as the VGA's mode 13h gave it.
#pragma once
#include <cstdint>

constexpr int kScreenW = 320;
constexpr int kScreenH = 200;

struct DacEntry {
	uint8_t r, g, b;  // 0..63 each
	bool operator==(const DacEntry&) const = default;
};

// The picture: kScreenW * kScreenH bytes, row by row from the top.
uint8_t* I_Screen();
// Must be called after writing pixels, so the next frame boundary shows them.
void I_MarkScreenChanged();

// A 6-bit component (0 to 63, as the colour table holds them) in 8 bits:
// repeating the top bits fills the low ones, so 63 becomes 255, not 252.
inline uint8_t I_Widen6(uint8_t v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }

void I_SetDac(int index, int r, int g, int b);  // keeps the low 6 bits of each
DacEntry I_GetDac(int index);
const DacEntry* I_DacTable();  // all 256 entries

// Graphics mode. Entering it clears the screen and loads the default palette;
// entering it again while set changes nothing.
bool I_InGraphicsMode();
void I_EnterGraphicsMode();
void I_LeaveGraphicsMode();

// The standard default palette of the 256-colour mode.
void I_DefaultPalette(DacEntry out[256]);

// Change tracking for the presenter: true when the picture or the palette
// changed since the last call that cleared the flag.
bool I_TakeVideoChanged();
