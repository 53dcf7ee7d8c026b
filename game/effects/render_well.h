// The magnified well.
#pragma once

// RowStart(i) = i x ImgW, for i = 0 .. ImgH.
void FillRowStart();
// Composes the well and the shimmering falling piece in WellImage, turned
// Shift pixels to the right around the wrap, and puts it on the screen at
// (WellLeft, WellTop).
void RenderWell();
// Moves the falling piece's colour band one step up or down the palette.
void AdvanceFlicker();
// Sets Shift for the next frame from the scroll and the wobble.
void ComputeShift();
