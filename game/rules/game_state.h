// The module-wide state of the game: everything lives for the whole run, is
// zero when the program starts, and is declared here, where ResetGameState
// reaches all of it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "screen_services.h"

// A two-dimensional array of 16-bit integers indexed (column, row), every
// element 0 when created, re-created rather than grown.
struct Grid2D {
	int16_t lastCol = 0;
	int16_t lastRow = 0;
	std::vector<int16_t> cells;

	void Create(int16_t lastColumn, int16_t lastRowIndex);
	int16_t& operator()(int x, int y) { return cells[x * (lastRow + 1) + y]; }
	int16_t operator()(int x, int y) const { return cells[x * (lastRow + 1) + y]; }
};

// A piece's 4 x 4 box, indexed [x][y]: 1 occupied, 0 free.
using CellGrid = int16_t[4][4];

// The play screen's geometry: the well, magnified, is centred on the screen.
constexpr int16_t kScreenCentreX = 160;
constexpr int16_t kScreenCentreY = 100;
constexpr int16_t kCellPixels = 5;  // side of one cell on the screen
// NextImage's last index: a 20 x 20 preview, its 4-byte header and 400 pixels.
constexpr int32_t kNextImageLastIndex = 202;

extern int16_t NextPiece, Speed, CurPiece, CurRot, CurX, CurY, WellW, WellH;

extern int16_t PieceMask[7][4];
extern CellGrid PieceCells;
extern CellGrid NextCells;

extern Grid2D Well;
extern std::vector<int16_t> RowStart;
extern Image WellImage;
extern Image NextImage;

// Play-screen geometry and the effect flags, set when play starts.
extern int16_t ImgW, ImgH, WellLeft, WellTop;
extern bool WobbleOn, ScrollOn;

// The play loop's timers and key: clock seconds at which the wobble and the
// scroll timers act next, the gravity interval, the clock after the last
// gravity step, and this frame's key, upper-cased.
extern int32_t WobbleDue, ScrollDue;
extern float DropInterval;
extern double LastDrop;
extern std::string Key;

// Renderer state.
extern int16_t FlickerBase, FlickerStep, ScrollPos, WobbleOfs, WobbleVel, WobbleLim, Shift;

// The centre of the title picture's ripples.
extern float CentreX, CentreY;

// Back to the state of a program that has just started (for tests).
void ResetGameState();
