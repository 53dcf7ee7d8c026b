// The picture's geometry and scaling, shared by the window, the page and
// anything else that shows the picture at another size: its base shape, the
// window size that fits a desktop, the largest rectangle of its shape in a
// drawable, the whole factors of the blow-up, the palette in true colour and
// the scaling itself. None of it needs a display or a window library.
#pragma once
#include <cstdint>

#include "i_video.h"

// The 320 x 200 picture's base shape: 4:3 (320 x 240), or 16:10 with square
// pixels.
int VID_BaseHeight(bool squarePixels);

// The largest whole multiple of the base shape whose window, frame included,
// fits the usable desktop; at least 1.
int VID_FittingScale(int usableW, int usableH, bool squarePixels);

// The largest rectangle of the picture's shape centred in the drawable.
// False when the drawable has no area (a minimised window).
bool VID_DestinationRect(int drawableW, int drawableH, bool squarePixels, int* x, int* y, int* w,
                         int* h);

// The largest whole factor of the blow-up: past it the last smoothed
// stretch is too small a share of the picture to matter.
constexpr int kMaxPrescale = 8;

// Whole factors for the nearest-neighbour prescale: the smallest multiples of
// the screen that reach the destination size, so the final linear stretch
// only ever shrinks (by less than one source pixel's worth) and no row or
// column comes out twice as thick as its neighbours. Capped at maxFactor.
void VID_PrescaleFactors(int destW, int destH, int maxFactor, int* kx, int* ky);

// The palette of 6-bit components as 0xAARRGGBB, each component widened so
// that 0 stays 0 and 63 becomes 255.
void VID_ExpandPalette(const DacEntry* palette, uint32_t out[256]);

// The 320 x 200 indexed screen in colour, blown up by whole factors with
// nearest-neighbour: every pixel written kx times across, every row ky times
// down, into out, a picture of 320 * kx by 200 * ky whose rows start pitch
// bytes apart. kx and ky are 1 or more.
void VID_PrescaleScreen(const uint8_t* pixels, const uint32_t colours[256], int kx, int ky,
                        void* out, int pitch);

// The same picture then stretched linearly to destW x destH, as a graphics
// card's linear filter stretches it: each destination pixel sampled at its
// centre from the two nearest blown-up lines each way. Where both fall on the
// same screen line the pixel is that line's colour, unmixed. out holds
// destW x destH pixels, rows pitch bytes apart.
void VID_ScaleScreen(const uint8_t* pixels, const uint32_t colours[256], int kx, int ky,
                     int destW, int destH, void* out, int pitch);

// Whether a graphics library's device name (as it reports it) is one that
// draws on the processor, emulating a graphics card.
bool VID_IsGraphicsCardEmulator(const char* deviceName);
