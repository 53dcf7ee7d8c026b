/*
 * Checks what SpawnPiece leaves behind: the falling piece, the waiting piece, the preview image
 * built for it and that image on the screen. The fixture starts each test with a fresh machine, an
 * empty 16 x 24 well and a screen in one colour, so blacked-out pixels stand apart from untouched
 * ones. Tests that need a certain piece or colour either seed the generator and repeat its draws
 * themselves, or spawn until the wanted piece waits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "rules/game_state.h"
#include "rules/pieces.h"
#include "rules/spawn.h"
#include "rules_fixture.h"
#include "test_support.h"

namespace {

constexpr int kBackground = 7;

class Spawning : public ::testing::Test {
protected:
	void SetUp() override {
		StartTestMachine(36000.0);
		StartEmptyWell(16, 24);
		FillBox(0, 0, 319, 199, kBackground);
	}

	// Spawns until the waiting piece is the one asked for (the generator's
	// sequence is fixed, so this always takes the same spawns).
	void SpawnUntilWaiting(int piece) {
		// The loop spawns before it looks, so a piece already waiting is replaced first. It gives
		// up after 200 spawns, and the assertion then tells a hit on the last try from a miss.
		int tries = 0;
		do SpawnPiece();
		while (NextPiece != piece && ++tries < 200);
		ASSERT_EQ(NextPiece, piece);
	}

	static uint8_t PreviewPixel(int px, int py) { return ImagePixels(NextImage)[py * 20 + px]; }
};

}  // namespace

TEST_F(Spawning, PreviewAndPieceArePlacedForEveryWellSize) {
	const struct {
		int16_t w, h;
		// Top left pixel of the preview: 120 - 5w/2 and 100 - 5h/2, so 16 x 24 gives 80 and 40.
		// The black square reaches 5 pixels further on each side, 75 to 104 across.
		int ox, oy;
		int left, top, right, bottom;  // the blacked-out square
		int curX;
	} sizes[] = {
		{16, 24, 80, 40, 75, 35, 104, 64, 8},  {8, 24, 100, 40, 95, 35, 124, 64, 4},
		{16, 16, 80, 60, 75, 55, 104, 84, 8},  {24, 24, 60, 40, 55, 35, 84, 64, 12},
		{32, 32, 40, 20, 35, 15, 64, 44, 16},  {8, 16, 100, 60, 95, 55, 124, 84, 4},
	};
	for (const auto& s : sizes) {
		SCOPED_TRACE(std::to_string(s.w) + " x " + std::to_string(s.h));
		StartTestMachine(36000.0);
		StartEmptyWell(s.w, s.h);
		FillBox(0, 0, 319, 199, kBackground);
		// A turned piece beforehand shows that the spawn itself sets the orientation back to 0.
		CurRot = 3;
		SpawnPiece();
		EXPECT_EQ(CurX, s.curX);
		EXPECT_EQ(CurY, 0);
		EXPECT_EQ(CurRot, 0);
		ASSERT_EQ(NextImage.size(), 203u);
		EXPECT_EQ(ImageWidth(NextImage), 20);
		EXPECT_EQ(ImageHeight(NextImage), 20);
		// The scan goes one pixel past the square on each side, so a square drawn too large is
		// caught as well as one too small.
		for (int y = s.top - 1; y <= s.bottom + 1; y++)
			for (int x = s.left - 1; x <= s.right + 1; x++) {
				const bool inSquare = x >= s.left && x <= s.right && y >= s.top && y <= s.bottom;
				const bool inPreview = x >= s.ox && x < s.ox + 20 && y >= s.oy && y < s.oy + 20;
				const int expected = !inSquare ? kBackground
				                     : inPreview ? PreviewPixel(x - s.ox, y - s.oy)
				                                 : 0;
				ASSERT_EQ(PixelAt(x, y), expected) << "pixel " << x << "," << y;
			}
	}
}

TEST_F(Spawning, WaitingPieceBecomesTheFallingOneInOrientationZero) {
	NextPiece = 2;
	CurPiece = 5;
	CurRot = 2;
	CurX = 3;
	CurY = 17;
	SpawnPiece();
	EXPECT_EQ(CurPiece, 2);
	EXPECT_EQ(CurRot, 0);
	CellGrid expected;
	DecodePiece(2, 0, expected);
	EXPECT_EQ(std::memcmp(expected, PieceCells, sizeof expected), 0);
	DecodePiece(NextPiece, 0, expected);
	EXPECT_EQ(std::memcmp(expected, NextCells, sizeof expected), 0);
}

TEST_F(Spawning, DrawsThePieceFirstThenOneColourPerPreviewPixel) {
	SeedRandom(777);
	// The draw gives 0 to 19, and the remainder by 7 makes 6 only from 6 and 13, while 0 to 5 have
	// three sources each.
	const int piece = static_cast<int>(std::floor(Random() * 20.0)) % 7;
	CellGrid cells;
	DecodePiece(static_cast<int16_t>(piece), 0, cells);
	std::vector<int> pixels;
	// The order of draws matters: pixels go row by row, and an empty one takes no draw. Four cells
	// of 5 x 5 pixels make the 100 draws.
	for (int py = 0; py < 20; py++)
		for (int px = 0; px < 20; px++)
			pixels.push_back(cells[px / 5][py / 5] ? 32 + static_cast<int>(std::floor(Random() * 64.0)) : 0);
	const float after = Random();

	SeedRandom(777);
	SpawnPiece();
	EXPECT_EQ(NextPiece, piece);
	for (int i = 0; i < 400; i++) ASSERT_EQ(PreviewPixel(i % 20, i / 20), pixels[i]) << "pixel " << i;
	EXPECT_EQ(Random(), after) << "exactly 1 + 100 draws";
}

TEST_F(Spawning, PreviewOfTheBarFillsPixelRowsFiveToNine) {
	SpawnUntilWaiting(5);
	for (int py = 0; py < 20; py++)
		for (int px = 0; px < 20; px++) {
			const int c = PreviewPixel(px, py);
			if (py >= 5 && py <= 9) {
				EXPECT_GE(c, 32) << px << "," << py;
				EXPECT_LE(c, 95) << px << "," << py;
			} else {
				EXPECT_EQ(c, 0) << px << "," << py;
			}
			EXPECT_EQ(PixelAt(80 + px, 40 + py), c);
		}
}

TEST_F(Spawning, PreviewOfTheSquareFillsPixelsFiveToFourteen) {
	SpawnUntilWaiting(6);
	std::vector<bool> seen(256, false);
	for (int py = 0; py < 20; py++)
		for (int px = 0; px < 20; px++) {
			const int c = PreviewPixel(px, py);
			const bool inside = px >= 5 && px <= 14 && py >= 5 && py <= 14;
			if (inside) {
				EXPECT_GE(c, 32);
				EXPECT_LE(c, 95);
				seen[c] = true;
			} else {
				EXPECT_EQ(c, 0) << px << "," << py;
			}
		}
	// A hundred draws from 64 colours should give about 50 different ones, while one colour per
	// cell could give no more than 4.
	int distinct = 0;
	for (bool s : seen) distinct += s;
	EXPECT_GT(distinct, 30) << "every pixel draws its own colour";
}

TEST_F(Spawning, PreviewBlockIsMadeAnew) {
	NextImage.assign(5000, 123);
	SpawnPiece();
	EXPECT_EQ(NextImage.size(), 203u);
	EXPECT_EQ(NextImage[202], 0);
}

TEST_F(Spawning, WaitingPieceIsSixOnlyTwiceInTwenty) {
	SeedRandom(12345);
	constexpr int kDraws = 200000;
	int counts[8] = {};
	for (int i = 0; i < kDraws; i++) {
		SpawnPiece();
		ASSERT_GE(NextPiece, 0);
		ASSERT_LE(NextPiece, 6);
		counts[NextPiece]++;
	}
	// About five standard deviations: a fair draw over seven pieces (28,571
	// each) lies far outside.
	for (int piece = 0; piece <= 5; piece++) EXPECT_NEAR(counts[piece], kDraws * 3 / 20, 800) << piece;
	EXPECT_NEAR(counts[6], kDraws * 2 / 20, 700);
}
