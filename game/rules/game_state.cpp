/*
 * Holds the globals through which the rules, the play loop and the renderer share their data, and
 * returns them to zero or empty.
 */
#include "rules/game_state.h"

#include <algorithm>
#include <iterator>

int16_t NextPiece, Speed, CurPiece, CurRot, CurX, CurY, WellW, WellH;

int16_t PieceMask[7][4];
CellGrid PieceCells;
CellGrid NextCells;

Grid2D Well;
std::vector<int16_t> RowStart;
Image WellImage;
Image NextImage;

int16_t ImgW, ImgH, WellLeft, WellTop;
bool WobbleOn, ScrollOn;

int32_t WobbleDue, ScrollDue;
float DropInterval;
double LastDrop;
std::string Key;

int16_t FlickerBase, FlickerStep, ScrollPos, WobbleOfs, WobbleVel, WobbleLim, Shift;

float CentreX, CentreY;

void Grid2D::Create(int16_t lastColumn, int16_t lastRowIndex) {
	lastCol = lastColumn;
	lastRow = lastRowIndex;
	// Both bounds are last indices, so Create(10, 20) gives 11 x 21 = 231 cells, all zeroed even
	// when the grid was in use.
	cells.assign(static_cast<size_t>(lastCol + 1) * static_cast<size_t>(lastRow + 1), 0);
}

namespace {

template <typename Table>
void Clear(Table& table) {
	for (auto& row : table) std::fill(std::begin(row), std::end(row), int16_t{0});
}

}  // namespace

void ResetGameState() {
	NextPiece = Speed = CurPiece = CurRot = CurX = CurY = WellW = WellH = 0;
	// Zero masks decode to pieces without cells, so InitPieces must run again before the next
	// DecodePiece.
	Clear(PieceMask);
	Clear(PieceCells);
	Clear(NextCells);
	// This leaves no cells, so Create must come before any indexing.
	Well = Grid2D{};
	RowStart.clear();
	WellImage.clear();
	NextImage.clear();
	ImgW = ImgH = WellLeft = WellTop = 0;
	WobbleOn = ScrollOn = false;
	WobbleDue = ScrollDue = 0;
	DropInterval = 0.0f;
	LastDrop = 0.0;
	Key.clear();
	FlickerBase = FlickerStep = ScrollPos = WobbleOfs = WobbleVel = WobbleLim = Shift = 0;
	CentreX = CentreY = 0.0f;
}
