// The well and the falling piece in it: the collision test with its
// wrap-around columns, turning, locking and the removal of full rows.
#include "rules/well.h"

#include "effects/flash_fade.h"
#include "rules/game_state.h"
#include "rules/pieces.h"
#include "rules/spawn.h"
#include "screens/game_over.h"
#include "screen_services.h"

namespace {

// The well column of box column x for a box whose left column is at bx.
// C++ % keeps the dividend's sign, so a box more than a whole width to the
// left gives a negative column, which Fits refuses.
int WrapColumn(int bx, int x) { return (bx + x + WellW) % WellW; }

// A settled cell's colour: 32 to 95.
int16_t CellColour() { return static_cast<int16_t>(32 + RandomBelow(64)); }

// Column by column, one colour draw per occupied cell, in that order.
void StampPiece() {
	for (int x = 0; x < 4; x++)
		for (int y = 0; y < 4; y++) {
			if (PieceCells[x][y] == 0) continue;
			const int16_t colour = CellColour();
			const int row = CurY + y;
			// The piece only stands where it fits or where it came in, so this
			// always holds; it keeps a bad position from writing past the grid.
			if (row >= 0 && row < WellH) Well(WrapColumn(CurX, x), row) = colour;
		}
}

}  // namespace

int16_t Fits(int16_t x, int16_t y) {
	int16_t answer = 1;
	for (int cy = 0; cy < 4; cy++)
		for (int cx = 0; cx < 4; cx++) {
			if (PieceCells[cx][cy] == 0) continue;
			const int c = WrapColumn(x, cx);
			const int r = y + cy;
			// Rows above the well are open space; the floor and the columns
			// outside the wrapped range are not.
			if (c < 0 || c > WellW - 1 || r > WellH - 1)
				answer = 0;
			else if (r >= 0 && Well(c, r) != 0)
				answer = 0;
		}
	return answer;
}

void RotatePiece(int16_t dir) {
	const int16_t before = CurRot;
	CurRot = static_cast<int16_t>(CurRot + dir);
	if (CurRot > 3) CurRot = 0;
	if (CurRot < 0) CurRot = 3;
	DecodePiece(CurPiece, CurRot, PieceCells);
	if (Fits(CurX, CurY) == 1) return;
	// No nudging: a turn that does not fit where the piece is does not happen.
	CurRot = before;
	DecodePiece(CurPiece, CurRot, PieceCells);
}

void LockPiece() {
	StampPiece();
	// A piece settling in the row it came in on means the stack reached the
	// top; the game ends before any row is removed.
	if (CurY < 1) GameOver();

	// A collapse moves only the rows above the one removed, so the rows still
	// to be tested, further down, stay where they are.
	int16_t cleared = 0;
	for (int y = 0; y < 4; y++) {
		const int16_t row = static_cast<int16_t>(CurY + y);
		if (RowFull(row) == 1) {
			CollapseRow(row);
			cleared++;
		}
	}
	if (cleared > 0) {
		FlashPalette();
		// The sum is formed in int and converted back to 16 bits, which wraps
		// (well defined) rather than overflowing after very many clears.
		Speed = static_cast<int16_t>(Speed + 10);
	}
	SpawnPiece();
}

int16_t RowFull(int16_t y) {
	// A box standing on the floor reaches below the last row; rows outside
	// the well hold nothing and are not looked up.
	if (y >= WellH || y < 0) return 0;
	int16_t count = 0;
	for (int x = 0; x < WellW; x++)
		if (Well(x, y) != 0) count++;
	return count >= WellW ? 1 : 0;
}

void CollapseRow(int16_t y) {
	// Row 0 is always empty during play, so it need not be written: after a
	// collapse rows 0 and 1 are both empty.
	for (int x = 0; x < WellW; x++)
		for (int k = y; k >= 1; k--) Well(x, k) = Well(x, k - 1);
}
