// A colour of the table as the window shows it, measured the way the
// photosensitivity guidelines measure light: each 6-bit component widened
// to 8 bits (I_Widen6), linearised with the sRGB curve, then weighed into a
// relative luminance (0 black, 1 white) and a chromaticity.
#pragma once
#include "i_video.h"

// The linear light of a 6-bit component, 0 to 1.
double I_LinearLight(uint8_t component);

// 0.2126 R + 0.7152 G + 0.0722 B of the linear components.
double I_RelativeLuminance(DacEntry colour);

// Red carries at least 0.8 of R + G + B (linear); black is not red.
bool I_SaturatedRed(DacEntry colour);

// The colour's place in the CIE 1976 UCS diagram (u', v'). Black has no
// chromaticity of its own and is given the white point's.
struct Chromaticity {
	float u, v;
};
Chromaticity I_Chromaticity(DacEntry colour);
