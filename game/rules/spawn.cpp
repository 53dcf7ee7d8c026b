// Bringing in the next piece: the waiting piece starts to fall at the top
// centre, a new one is drawn, and the preview left of the well shows it.
#include "rules/spawn.h"

#include "rules/game_state.h"
#include "rules/pieces.h"
#include "screen_services.h"

namespace {

constexpr int16_t kPreviewSide = 4 * kCellPixels;  // the piece's whole box
constexpr int16_t kMargin = 5;                      // of black around it
constexpr int16_t kPreviewGap = 40;                 // from the preview's left edge to the well's

// Every pixel of an occupied cell takes its own colour, so one cell may
// show many.
void DrawPreview() {
	uint8_t* pixel = ImagePixels(NextImage);
	for (int py = 0; py < kPreviewSide; py++)
		for (int px = 0; px < kPreviewSide; px++) {
			int colour = 0;
			if (NextCells[px / kCellPixels][py / kCellPixels] == 1)
				colour = 32 + RandomBelow(64);
			*pixel++ = static_cast<uint8_t>(colour);
		}
}

}  // namespace

// Twenty outcomes folded onto seven pieces: 0 to 5 come three times each,
// the square only twice.
int16_t RandomPiece() { return static_cast<int16_t>(RandomBelow(20) % 7); }

void SpawnPiece() {
	CurPiece = NextPiece;
	CurRot = 0;
	NextPiece = RandomPiece();
	DecodePiece(CurPiece, 0, PieceCells);
	DecodePiece(NextPiece, 0, NextCells);
	// The box covers columns WellW / 2 to WellW / 2 + 3: no offered width
	// makes it wrap.
	CurX = static_cast<int16_t>(WellW / 2);
	CurY = 0;

	// A fresh block each time, so nothing of the last preview survives.
	CreateImage(NextImage, kNextImageLastIndex);
	// Level with the top of the well, left of it.
	const int16_t ox = static_cast<int16_t>(kScreenCentreX - (kCellPixels * WellW) / 2 - kPreviewGap);
	const int16_t oy = static_cast<int16_t>(kScreenCentreY - (kCellPixels * WellH) / 2);
	FillBox(ox - kMargin, oy - kMargin, ox + kPreviewSide - 1 + kMargin,
	        oy + kPreviewSide - 1 + kMargin, 0);
	// Only to give the block its 20 x 20 size: every pixel is replaced below.
	CaptureImage(ox, oy, ox + kPreviewSide - 1, oy + kPreviewSide - 1, NextImage);
	DrawPreview();
	PutImage(ox, oy, NextImage);
}
