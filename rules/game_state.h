// The module-wide state of the game: everything lives for the whole run and
// is zero when the program starts.
#pragma once
#include <cstdint>
#include <vector>

#include "shell/screen_services.h"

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

extern int16_t NextPiece, Speed, CurPiece, CurRot, CurX, CurY, WellW, WellH;

extern int16_t PieceMask[7][4];
extern CellGrid PieceCells;
extern CellGrid NextCells;

extern Grid2D Well;
extern std::vector<int16_t> RowStart;
extern Image WellImage;
extern Image NextImage;

// Play-screen geometry and the effect flags, set when play starts.
extern int16_t CellPx, ImgW, ImgH, WellLeft, WellTop;
extern bool WobbleOn, ScrollOn;

// Renderer state.
extern int16_t FlickerBase, FlickerStep, ScrollPos, WobbleOfs, WobbleVel, WobbleLim, Shift;

// Back to the state of a program that has just started (for tests).
void ResetGameState();
