/*
 * Checks the piece masks and their decoding against a hand-drawn catalogue of seven pieces in four
 * orientations. The fixture starts the test machine and calls InitPieces before each test;
 * DecodePiece then turns a piece and orientation into a 4 x 4 grid. One test walks the whole
 * catalogue, and the others pin down one orientation, the clearing of old contents and the choice
 * of target grid.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "rules/game_state.h"
#include "rules/pieces.h"
#include "test_support.h"

namespace {

// The catalogue as drawn: the mask and the box from the top row down.
struct Orientation {
	int piece, rot;
	// Four bits a row, top row in the highest four, leftmost cell first: 0x4460 gives 4, 4, 6, 0,
	// so .X.., .X.., .XX. and an empty row.
	int mask;
	const char* rows[4];
};

const Orientation kCatalogue[] = {
	{0, 0, 0x4460, {".X..", ".X..", ".XX.", "...."}},
	{0, 1, 0x0740, {"....", ".XXX", ".X..", "...."}},
	{0, 2, 0x0622, {"....", ".XX.", "..X.", "..X."}},
	{0, 3, 0x02E0, {"....", "..X.", "XXX.", "...."}},
	{1, 0, 0x2260, {"..X.", "..X.", ".XX.", "...."}},
	{1, 1, 0x0470, {"....", ".X..", ".XXX", "...."}},
	{1, 2, 0x0644, {"....", ".XX.", ".X..", ".X.."}},
	{1, 3, 0x0E20, {"....", "XXX.", "..X.", "...."}},
	{2, 0, 0x0270, {"....", "..X.", ".XXX", "...."}},
	{2, 1, 0x0464, {"....", ".X..", ".XX.", ".X.."}},
	{2, 2, 0x0E40, {"....", "XXX.", ".X..", "...."}},
	{2, 3, 0x0262, {"....", "..X.", ".XX.", "..X."}},
	{3, 0, 0x0C60, {"....", "XX..", ".XX.", "...."}},
	{3, 1, 0x2640, {"..X.", ".XX.", ".X..", "...."}},
	{3, 2, 0x0630, {"....", ".XX.", "..XX", "...."}},
	{3, 3, 0x0264, {"....", "..X.", ".XX.", ".X.."}},
	{4, 0, 0x06C0, {"....", ".XX.", "XX..", "...."}},
	{4, 1, 0x4620, {".X..", ".XX.", "..X.", "...."}},
	{4, 2, 0x0360, {"....", "..XX", ".XX.", "...."}},
	{4, 3, 0x0462, {"....", ".X..", ".XX.", "..X."}},
	{5, 0, 0x0F00, {"....", "XXXX", "....", "...."}},
	{5, 1, 0x2222, {"..X.", "..X.", "..X.", "..X."}},
	{5, 2, 0x00F0, {"....", "....", "XXXX", "...."}},
	{5, 3, 0x4444, {".X..", ".X..", ".X..", ".X.."}},
	{6, 0, 0x0660, {"....", ".XX.", ".XX.", "...."}},
	{6, 1, 0x0660, {"....", ".XX.", ".XX.", "...."}},
	{6, 2, 0x0660, {"....", ".XX.", ".XX.", "...."}},
	{6, 3, 0x0660, {"....", ".XX.", ".XX.", "...."}},
};

std::string Drawn(const CellGrid& cells, int y) {
	std::string row;
	// The grid is indexed column first, so a row is gathered across x; any non-zero cell draws as
	// X.
	for (int x = 0; x < 4; x++) row += cells[x][y] ? 'X' : '.';
	return row;
}

class PieceCatalogue : public ::testing::Test {
protected:
	void SetUp() override {
		StartTestMachine();
		InitPieces();
	}
};

}  // namespace

TEST_F(PieceCatalogue, EveryOrientationHasItsMaskAndDecodesToItsDrawing) {
	for (const Orientation& o : kCatalogue) {
		SCOPED_TRACE("piece " + std::to_string(o.piece) + " orientation " + std::to_string(o.rot));
		EXPECT_EQ(PieceMask[o.piece][o.rot], o.mask);
		EXPECT_GT(PieceMask[o.piece][o.rot], 0);  // bit 15 is never used
		CellGrid cells;
		DecodePiece(static_cast<int16_t>(o.piece), static_cast<int16_t>(o.rot), cells);
		int occupied = 0;
		for (int y = 0; y < 4; y++) {
			EXPECT_EQ(Drawn(cells, y), o.rows[y]) << "row " << y;
			// Adds the values instead of counting cells: a cell holding 2 would still draw as X
			// but push the sum past 4.
			for (int x = 0; x < 4; x++) occupied += cells[x][y];
		}
		EXPECT_EQ(occupied, 4);
	}
}

TEST_F(PieceCatalogue, TOrientationThreeSitsOneRowLow) {
	CellGrid cells;
	DecodePiece(2, 3, cells);
	// Pairs of column and row. With a total of 4, these four ones leave nothing for the other
	// cells.
	const int expected[4][2] = {{2, 1}, {1, 2}, {2, 2}, {2, 3}};
	int occupied = 0;
	for (int x = 0; x < 4; x++)
		for (int y = 0; y < 4; y++) occupied += cells[x][y];
	EXPECT_EQ(occupied, 4);
	for (const auto& cell : expected) EXPECT_EQ(cells[cell[0]][cell[1]], 1);
	for (int x = 0; x < 4; x++) EXPECT_EQ(cells[x][0], 0) << "row 0 is empty";
}

TEST_F(PieceCatalogue, DecodeReplacesTheWholeGrid) {
	CellGrid cells;
	std::memset(cells, 0x7F, sizeof cells);  // junk that is neither 0 nor 1
	// The bar fills row 1 from column 0 to 3. The square covers only columns 1 and 2 there, so a
	// decode that merely set cells would leave 0 and 3 behind.
	DecodePiece(5, 0, cells);
	DecodePiece(6, 0, cells);
	for (int y = 0; y < 4; y++)
		for (int x = 0; x < 4; x++) {
			const int expected = (x == 1 || x == 2) && (y == 1 || y == 2) ? 1 : 0;
			EXPECT_EQ(cells[x][y], expected) << "cell " << x << "," << y;
		}
}

TEST_F(PieceCatalogue, DecodeWritesOnlyTheGridItIsGiven) {
	DecodePiece(0, 0, PieceCells);
	CellGrid before;
	std::memcpy(before, PieceCells, sizeof before);
	// The upright bar lies in column 2 and the L mostly in column 1, so a stray write to
	// PieceCells would alter the saved bytes.
	DecodePiece(5, 1, NextCells);
	EXPECT_EQ(std::memcmp(before, PieceCells, sizeof before), 0);
}
