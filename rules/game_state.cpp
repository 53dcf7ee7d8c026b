/*
 * Defines the storage for the shared game state, sizes its grids and puts everything back to its
 * start-up values. ResetGameState names each variable by hand, so one added here must be added
 * there too.
 */
#include "rules/game_state.h"

#include <algorithm>

int16_t NextPiece, Speed, CurPiece, CurRot, CurX, CurY, WellW, WellH;

int16_t PieceMask[7][4];
CellGrid PieceCells;
CellGrid NextCells;

Grid2D Well;
std::vector<int16_t> RowStart;
Image WellImage;
Image NextImage;

int16_t CellPx, ImgW, ImgH, WellLeft, WellTop;
bool WobbleOn, ScrollOn;

int16_t FlickerBase, FlickerStep, ScrollPos, WobbleOfs, WobbleVel, WobbleLim, Shift;

void Grid2D::Create(int16_t lastColumn, int16_t lastRowIndex) {
	lastCol = lastColumn;
	lastRow = lastRowIndex;
	// Both arguments are last indexes: Create(9, 19) holds 10 x 20 = 200 zeros, and the old
	// contents are dropped.
	cells.assign(static_cast<size_t>(lastCol + 1) * static_cast<size_t>(lastRow + 1), 0);
}

void ResetGameState() {
	NextPiece = Speed = CurPiece = CurRot = CurX = CurY = WellW = WellH = 0;
	std::fill(&PieceMask[0][0], &PieceMask[0][0] + 28, int16_t{0});
	std::fill(&PieceCells[0][0], &PieceCells[0][0] + 16, int16_t{0});
	std::fill(&NextCells[0][0], &NextCells[0][0] + 16, int16_t{0});
	Well = Grid2D{};
	RowStart.clear();
	WellImage.clear();
	NextImage.clear();
	CellPx = ImgW = ImgH = WellLeft = WellTop = 0;
	WobbleOn = ScrollOn = false;
	FlickerBase = FlickerStep = ScrollPos = WobbleOfs = WobbleVel = WobbleLim = Shift = 0;
}
