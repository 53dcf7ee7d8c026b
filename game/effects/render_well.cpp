// The magnified well: every cell a 5 x 5 square, the falling piece in fresh
// random colours from the flicker band, the whole picture turned sideways by
// Shift around the wrap-around columns, then put on the screen in one go.
//
// The picture is built a cell row at a time: one row of well colours is laid
// out per cell row, its pixels go into the image as two runs split at the
// wrap, and a cell row without piece pixels simply copies that image row
// four more times. Piece pixels are drawn in the order row by row, column by
// column, one Random() each, as a pixel-by-pixel loop would draw them.
#include "effects/render_well.h"

#include <cstring>
#include <vector>

#include "rules/game_state.h"
#include "screen_services.h"

namespace {

// Scratch space, grown when a wider well comes: one pixel row of the
// unturned picture, and the piece-box column of every well column.
std::vector<uint8_t> rowPixels;
std::vector<int> boxColumns;

// A piece pixel's colour: one draw from the flicker band.
uint8_t PiecePixel() { return static_cast<uint8_t>(RandomBelow(32) + FlickerBase); }

// Copies an unturned pixel row into the image row, turned `turn` pixels to
// the right: the columns that pass the right edge re-enter at the left.
void StoreTurned(uint8_t* imageRow, const uint8_t* row, int width, int turn) {
	std::memcpy(imageRow + turn, row, static_cast<size_t>(width - turn));
	std::memcpy(imageRow, row + (width - turn), static_cast<size_t>(turn));
}

// One pixel row of cell row cy's well colours. The cell's size is known
// when compiling, so each cell is a store of a known size.
void LayOutCells(uint8_t* row, int cy) {
	for (int cx = 0; cx < WellW; cx++)
		std::memset(row + cx * kCellPixels, static_cast<uint8_t>(Well(cx, cy)), kCellPixels);
}

}  // namespace

void FillRowStart() {
	for (int16_t i = 0; i <= ImgH; i++) RowStart[i] = static_cast<int16_t>(i * ImgW);
}

void RenderWell() {
	const int width = ImgW;
	constexpr int cell = kCellPixels;
	if (rowPixels.size() < static_cast<size_t>(width)) rowPixels.resize(static_cast<size_t>(width));
	if (boxColumns.size() < static_cast<size_t>(WellW)) boxColumns.resize(static_cast<size_t>(WellW));
	uint8_t* const row = rowPixels.data();
	int* const boxColumn = boxColumns.data();
	uint8_t* const pixels = ImagePixels(WellImage);
	// Image column of well pixel column c is (c + turn) MOD width.
	const int turn = ((Shift % width) + width) % width;

	// Which column of the piece's box each well column is, counted around
	// the wrap; -1 outside the box.
	for (int cx = 0; cx < WellW; cx++) {
		const int px = (cx - CurX + WellW) % WellW;
		boxColumn[cx] = (px >= 0 && px <= 3) ? px : -1;
	}

	for (int cy = 0; cy < WellH; cy++) {
		const int firstRow = cy * cell;
		LayOutCells(row, cy);

		const int py = cy - CurY;
		bool pieceInRow = false;
		if (py >= 0 && py <= 3)
			for (int cx = 0; cx < WellW && !pieceInRow; cx++)
				pieceInRow = boxColumn[cx] >= 0 && PieceCells[boxColumn[cx]][py] != 0;

		if (!pieceInRow) {
			uint8_t* const first = pixels + RowStart[firstRow];
			StoreTurned(first, row, width, turn);
			for (int r = firstRow + 1; r < firstRow + cell; r++)
				std::memcpy(pixels + RowStart[r], first, static_cast<size_t>(width));
			continue;
		}
		// Piece pixels cover the well's colours; each pixel row draws anew.
		for (int r = firstRow; r < firstRow + cell; r++) {
			for (int cx = 0; cx < WellW; cx++) {
				const int px = boxColumn[cx];
				if (px < 0 || PieceCells[px][py] == 0) continue;
				for (int c = cx * cell; c < (cx + 1) * cell; c++) row[c] = PiecePixel();
			}
			StoreTurned(pixels + RowStart[r], row, width, turn);
		}
	}
	PutImage(WellLeft, WellTop, WellImage);
}

void AdvanceFlicker() {
	if (FlickerBase > 128) FlickerStep = static_cast<int16_t>(-FlickerStep);
	if (FlickerBase < 32) FlickerStep = static_cast<int16_t>(-FlickerStep);
	FlickerBase = static_cast<int16_t>(FlickerBase + FlickerStep);
}

void ComputeShift() {
	Shift = 0;
	if (ScrollOn) ScrollPos = static_cast<int16_t>((ScrollPos + 1) % ImgW);
	Shift = static_cast<int16_t>(Shift + ScrollPos);
	if (WobbleOn) {
		WobbleOfs = static_cast<int16_t>(WobbleOfs + WobbleVel);
		if (WobbleOfs >= WobbleLim) WobbleVel = static_cast<int16_t>(-2 * WobbleVel);
		if (-WobbleLim - WobbleVel >= WobbleOfs) WobbleVel = static_cast<int16_t>(-(WobbleVel / 2));
		Shift = static_cast<int16_t>(Shift + WobbleOfs);
	}
}
