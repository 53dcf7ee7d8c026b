#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "effects/flash_fade.h"
#include "i_clock.h"
#include "rules/game_state.h"
#include "rules/pieces.h"
#include "rules/well.h"
#include "rules_fixture.h"
#include "test_support.h"

namespace {

class WellRules : public ::testing::Test {
protected:
	void SetUp() override {
		StartTestMachine(36000.0);
		StartEmptyWell(16, 24);
	}

	void Resize(int16_t width, int16_t height) { StartEmptyWell(width, height); }

	// Every cell of row y set, except the listed columns.
	void FillRowExcept(int y, const std::vector<int>& gaps, int16_t colour = 50) {
		for (int x = 0; x < WellW; x++) {
			bool gap = false;
			for (int g : gaps) gap = gap || g == x;
			if (!gap) Well(x, y) = colour;
		}
	}

	std::vector<std::pair<int, int>> SettledCells() const {
		std::vector<std::pair<int, int>> cells;
		for (int x = 0; x < WellW; x++)
			for (int y = 0; y < WellH; y++)
				if (Well(x, y) != 0) cells.push_back({x, y});
		return cells;
	}
};

}  // namespace

TEST_F(WellRules, BoxPastTheRightEdgeUsesTheLeftColumns) {
	Resize(8, 24);
	// The bar lying flat fills box row 1: at column 6 it covers well
	// columns 6, 7, 0 and 1.
	const struct {
		int blockedColumn;
		int16_t fits;
	} cases[] = {{6, 0}, {7, 0}, {0, 0}, {1, 0}, {2, 1}, {5, 1}};
	for (const auto& c : cases) {
		SCOPED_TRACE("settled cell in column " + std::to_string(c.blockedColumn));
		Well.Create(WellW, WellH);
		Well(c.blockedColumn, 6) = 40;
		PlacePiece(5, 0, 6, 5);
		EXPECT_EQ(Fits(6, 5), c.fits);
	}

	Well.Create(WellW, WellH);
	PlacePiece(5, 0, 6, 5);
	LockPiece();
	const std::vector<std::pair<int, int>> expected{{0, 6}, {1, 6}, {6, 6}, {7, 6}};
	EXPECT_EQ(SettledCells(), expected);
}

TEST_F(WellRules, ColumnsOneWidthEitherSideWrapAround) {
	// A scattering of settled cells so that the answers differ from place
	// to place.
	for (int x = 0; x < WellW; x++)
		for (int y = 4; y < WellH; y++)
			if ((x * 7 + y * 3) % 5 == 0) Well(x, y) = 60;
	int yes = 0, no = 0;
	for (int piece = 0; piece < 7; piece++)
		for (int rot = 0; rot < 4; rot++) {
			PlacePiece(piece, rot, 0, 0);
			for (int16_t y = -2; y <= WellH; y++) {
				SCOPED_TRACE("piece " + std::to_string(piece) + "/" + std::to_string(rot) + " row " +
				             std::to_string(y));
				const int16_t last = Fits(static_cast<int16_t>(WellW - 1), y);
				const int16_t first = Fits(0, y);
				EXPECT_EQ(Fits(-1, y), last);
				EXPECT_EQ(Fits(WellW, y), first);
				EXPECT_EQ(Fits(static_cast<int16_t>(-WellW), y), first);
				(first ? yes : no)++;
			}
		}
	EXPECT_GT(yes, 0);
	EXPECT_GT(no, 0);
}

TEST_F(WellRules, CellsAboveTheWellAreOpenSpace) {
	// The bar standing upright fills box column 2, rows 0 to 3.
	const struct {
		int16_t y;
		int blockedRow;  // -1: no settled cell
		int16_t fits;
	} cases[] = {
		{-1, -1, 1}, {-3, -1, 1}, {-3, 0, 0}, {-3, 1, 1}, {-1, 2, 0}, {-1, 3, 1},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE("box row " + std::to_string(c.y) + ", settled row " + std::to_string(c.blockedRow));
		Well.Create(WellW, WellH);
		// The grid's spare row past the floor sits next to row 0 of the next
		// column in memory; a look-up above the well would find it.
		for (int x = 0; x <= WellW; x++) Well(x, WellH) = 9;
		if (c.blockedRow >= 0) Well(6, c.blockedRow) = 40;
		PlacePiece(5, 1, 4, 0);
		EXPECT_EQ(Fits(4, c.y), c.fits);
	}
}

TEST_F(WellRules, BoxMayHangBelowTheFloorButNoCellMay) {
	const int16_t h = WellH;
	const struct {
		int piece, rot;
		int16_t y;
		bool cellUnderneath;
		int16_t fits;
	} cases[] = {
		{5, 0, static_cast<int16_t>(h - 2), false, 1},  // flat bar: only box row 1 occupied
		{5, 0, static_cast<int16_t>(h - 1), false, 0},
		{5, 0, static_cast<int16_t>(h - 2), true, 0},   // on the floor, but on a settled cell
		{0, 0, static_cast<int16_t>(h - 3), false, 1},  // box row 3 free
		{0, 0, static_cast<int16_t>(h - 2), false, 0},
		{2, 3, static_cast<int16_t>(h - 4), false, 1},  // box rows 1 to 3
		{2, 3, static_cast<int16_t>(h - 3), false, 0},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE("piece " + std::to_string(c.piece) + "/" + std::to_string(c.rot) + " at row " +
		             std::to_string(c.y));
		Well.Create(WellW, WellH);
		if (c.cellUnderneath) Well(5, WellH - 1) = 33;
		PlacePiece(c.piece, c.rot, 4, 0);
		EXPECT_EQ(Fits(4, c.y), c.fits);
	}
}

TEST_F(WellRules, TurnThatDoesNotFitChangesNothing) {
	const struct {
		const char* what;
		int piece, rot, x, y;
		int blockX, blockY;  // -1: none
		int16_t dir;
	} cases[] = {
		{"flat bar on the floor turning upright", 5, 0, 4, 22, -1, -1, 1},
		{"flat bar turning into a settled cell", 5, 0, 4, 10, 6, 13, 1},
		{"L on the floor turning into the floor", 0, 1, 4, 21, -1, -1, 1},
		{"L turning into a settled cell", 0, 0, 4, 10, 7, 11, 1},
		{"upright bar beside a settled cell", 5, 3, 0, 10, 0, 12, -1},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		Well.Create(WellW, WellH);
		if (c.blockX >= 0) Well(c.blockX, c.blockY) = 70;
		PlacePiece(c.piece, c.rot, c.x, c.y);
		ASSERT_EQ(Fits(CurX, CurY), 1) << "the piece fits where it stands";
		CellGrid before;
		std::memcpy(before, PieceCells, sizeof before);
		RotatePiece(c.dir);
		EXPECT_EQ(CurRot, c.rot);
		EXPECT_EQ(std::memcmp(before, PieceCells, sizeof before), 0);
		EXPECT_EQ(CurX, c.x);
		EXPECT_EQ(CurY, c.y);
	}
}

TEST_F(WellRules, TurnThatFitsTakesTheNextOrientationRoundTheRing) {
	const struct {
		int rot;
		int16_t dir;
		int expected;
	} cases[] = {{3, 1, 0}, {0, -1, 3}, {1, 1, 2}, {2, -1, 1}};
	for (const auto& c : cases) {
		SCOPED_TRACE(std::to_string(c.rot) + " turned " + std::to_string(c.dir));
		PlacePiece(0, c.rot, 4, 10);
		RotatePiece(c.dir);
		EXPECT_EQ(CurRot, c.expected);
		CellGrid expected;
		DecodePiece(0, static_cast<int16_t>(c.expected), expected);
		EXPECT_EQ(std::memcmp(expected, PieceCells, sizeof expected), 0);
	}
}

TEST_F(WellRules, LockStampsColumnByColumnWithOneDrawPerCell) {
	// The S lying flat: column by column its cells are (0,2), (1,1), (1,2),
	// (2,1), an order that differs from row by row.
	SeedRandom(4321);
	std::vector<int> colours;
	for (int i = 0; i < 4; i++) colours.push_back(32 + static_cast<int>(std::floor(Random() * 64.0)));
	SeedRandom(4321);
	PlacePiece(4, 0, 3, 10);
	LockPiece();
	EXPECT_EQ(Well(3, 12), colours[0]);
	EXPECT_EQ(Well(4, 11), colours[1]);
	EXPECT_EQ(Well(4, 12), colours[2]);
	EXPECT_EQ(Well(5, 11), colours[3]);
	EXPECT_EQ(SettledCells().size(), 4u);
	for (const auto& [x, y] : SettledCells()) {
		EXPECT_GE(Well(x, y), 32);
		EXPECT_LE(Well(x, y), 95);
	}
}

TEST_F(WellRules, LockWithTheBoxInRowZeroEndsTheGameBeforeRemovingRows) {
	StartMachineForTopOut();
	StartEmptyWell(16, 24);
	// The flat bar would complete row 1, but the game ends first.
	FillRowExcept(1, {8, 9, 10, 11});
	PlacePiece(5, 0, 8, 0);
	EXPECT_EQ(RunUntilEnd([] { LockPiece(); }), 0);
	EXPECT_EQ(RowFull(1), 1);
	for (int x = 8; x < 12; x++) EXPECT_GE(Well(x, 1), 32) << "stamped before the end";
}

TEST_F(WellRules, LockInAnEmptyWellAtRowZeroStillEndsTheGame) {
	StartMachineForTopOut();
	StartEmptyWell(16, 24);
	PlacePiece(0, 0, 8, 0);
	EXPECT_EQ(RunUntilEnd([] { LockPiece(); }), 0);
}

TEST_F(WellRules, TwoRowsInOneLockGoTogetherAndRaiseSpeedOnce) {
	// A flash is the only thing in a lock that lets frames pass; one flash
	// from the same clock shows how many.
	FlashPalette();
	const int64_t oneFlash = I_FrameCount();
	StartTestMachine(36000.0);
	Resize(8, 24);
	FillRowExcept(22, {1, 2});
	FillRowExcept(23, {1, 2});
	Well(5, 21) = 77;
	Well(6, 20) = 78;
	NextPiece = 3;
	PlacePiece(6, 0, 0, 21);  // the square fills columns 1, 2 of rows 22, 23
	LockPiece();
	const std::vector<std::pair<int, int>> expected{{5, 23}, {6, 22}};
	EXPECT_EQ(SettledCells(), expected);
	EXPECT_EQ(Well(5, 23), 77);
	EXPECT_EQ(Well(6, 22), 78);
	EXPECT_EQ(Speed, 20);
	EXPECT_EQ(I_FrameCount(), oneFlash) << "one flash for both rows";
	EXPECT_EQ(CurPiece, 3) << "the next piece is falling";
	EXPECT_EQ(CurY, 0);
}

TEST_F(WellRules, RowsAreTestedTopToBottomAndRemovedAtOnce) {
	Resize(8, 24);
	// The upright bar in column 2 completes rows 20 and 22 but not 21 or 23.
	FillRowExcept(20, {2});
	FillRowExcept(22, {2});
	Well(0, 21) = 41;
	Well(3, 21) = 42;
	Well(5, 23) = 43;
	Well(7, 19) = 44;
	PlacePiece(5, 1, 0, 20);
	LockPiece();
	EXPECT_EQ(Speed, 20);
	const std::vector<std::pair<int, int>> expected{{2, 22}, {2, 23}, {3, 22}, {5, 23}, {7, 21}, {0, 22}};
	auto cells = SettledCells();
	std::sort(cells.begin(), cells.end());
	auto sorted = expected;
	std::sort(sorted.begin(), sorted.end());
	EXPECT_EQ(cells, sorted);
	EXPECT_EQ(Well(0, 22), 41);
	EXPECT_EQ(Well(3, 22), 42);
	EXPECT_EQ(Well(5, 23), 43);
	EXPECT_EQ(Well(7, 21), 44);
}

TEST_F(WellRules, LockThatClearsNothingLeavesSpeedAlone) {
	PlacePiece(0, 0, 3, 10);
	LockPiece();
	EXPECT_EQ(Speed, 10);
	EXPECT_EQ(I_FrameCount(), 0) << "no flash";
	EXPECT_EQ(SettledCells().size(), 4u);
}

TEST_F(WellRules, CollapseMovesTheRowsAboveDownAndEmptiesRowZero) {
	for (int x = 0; x < WellW; x++)
		for (int y = 1; y < WellH; y++) Well(x, y) = static_cast<int16_t>(100 * y + x);
	CollapseRow(5);
	for (int x = 0; x < WellW; x++) {
		EXPECT_EQ(Well(x, 0), 0);
		EXPECT_EQ(Well(x, 1), 0);
		for (int y = 2; y <= 5; y++) EXPECT_EQ(Well(x, y), 100 * (y - 1) + x);
		for (int y = 6; y < WellH; y++) EXPECT_EQ(Well(x, y), 100 * y + x);
	}
	const std::vector<int16_t> before = Well.cells;
	CollapseRow(0);
	EXPECT_EQ(Well.cells, before);
}

TEST_F(WellRules, RowFullCountsEveryColumnAndIgnoresRowsBelowTheFloor) {
	FillRowExcept(10, {});
	FillRowExcept(11, {15});
	FillRowExcept(12, {0});
	Well(3, 10) = 1;  // any non-zero value counts
	Well(4, 10) = -5;
	// The grid has room for one row past the floor; it must not be read.
	for (int x = 0; x <= WellW; x++) Well(x, WellH) = 9;
	const struct {
		int16_t y, full;
	} cases[] = {{10, 1}, {11, 0}, {12, 0}, {13, 0}, {WellH, 0}, {static_cast<int16_t>(WellH + 1), 0}};
	for (const auto& c : cases) EXPECT_EQ(RowFull(c.y), c.full) << "row " << c.y;
}
