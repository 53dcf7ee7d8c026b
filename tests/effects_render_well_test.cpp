// The magnified well: the fast cell-row renderer against a plain per-pixel
// loop, the piece's colours and place, the turn by Shift, and the flicker,
// scroll and wobble that drive it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "effects/render_well.h"
#include "rules/game_state.h"
#include "rules/play_loop.h"
#include "test_support.h"

namespace {

struct WellSize {
	int16_t w, h;
};

// The six sizes the player can pick.
constexpr WellSize kSizes[] = {{16, 24}, {8, 24}, {16, 16}, {24, 24}, {32, 32}, {8, 16}};

constexpr uint8_t kUnwritten = 0xEE;  // never a colour the renderer draws

// A fresh machine with a well of the given size and the renderer's state as
// play starts it, without going through the play loop.
void SetUpWell(int16_t w, int16_t h) {
	StartTestMachine();
	WellW = w;
	WellH = h;
	PrepareWell();
	WellImage[0] = static_cast<int16_t>(ImgW * 8);
	WellImage[1] = ImgH;
	FlickerBase = 64;
	FlickerStep = 8;
	CurX = CurY = 0;
	std::memset(PieceCells, 0, sizeof PieceCells);
}

// The picture drawn the obvious way: every pixel on its own, in the order
// row by row, column by column.
std::vector<uint8_t> ReferencePicture() {
	std::vector<uint8_t> picture(static_cast<size_t>(ImgW * ImgH), kUnwritten);
	for (int r = 0; r < ImgH; r++)
		for (int c = 0; c < ImgW; c++) {
			const int cellX = c / kCellPixels;
			const int cellY = r / kCellPixels;
			int colour = Well(cellX, cellY);
			const int px = (cellX - CurX + WellW) % WellW;
			const int py = cellY - CurY;
			if (px >= 0 && px <= 3 && py >= 0 && py <= 3 && PieceCells[px][py] != 0)
				colour = static_cast<int>(std::floor(static_cast<double>(Random()) * 32)) + FlickerBase;
			picture[static_cast<size_t>(r * ImgW + (Shift + c + ImgW) % ImgW)] =
			    static_cast<uint8_t>(colour);
		}
	return picture;
}

std::vector<uint8_t> ImageBytes() {
	const uint8_t* pixels = ImagePixels(WellImage);
	return std::vector<uint8_t>(pixels, pixels + ImgW * ImgH);
}

// The well's pixel (x, y) as the player sees it, after the turn by Shift.
uint8_t ShownPixel(int x, int y) { return PixelAt(WellLeft + x, WellTop + y); }

void SetPieceRow(int16_t boxRow) {
	for (int x = 0; x < 4; x++) PieceCells[x][boxRow] = 1;
}

TEST(EffectsRowStart, EveryRowStartsAWholeWidthFurther) {
	for (const WellSize& size : kSizes) {
		SetUpWell(size.w, size.h);
		ASSERT_EQ(RowStart.size(), static_cast<size_t>(ImgH + 1));
		for (int i = 0; i <= ImgH; i++) EXPECT_EQ(RowStart[i], i * ImgW) << "row " << i;
	}
}

// Random wells, random pieces anywhere (across the seam too) and every
// Shift from 0 to ImgW + 1: same picture, same random draws as the plain loop.
TEST(EffectsRenderWell, MatchesPlainPixelLoop) {
	std::mt19937 gen(20240601);
	const double fills[] = {0.0, 0.35, 0.8, 1.0};
	int trial = 0;
	for (const WellSize& size : kSizes) {
		SetUpWell(size.w, size.h);
		for (int16_t shift = 0; shift <= ImgW + 1; shift++, trial++) {
			const double fill = fills[trial % 4];
			for (int x = 0; x < WellW; x++)
				for (int y = 0; y < WellH; y++)
					Well(x, y) = std::bernoulli_distribution(fill)(gen)
					                 ? static_cast<int16_t>(std::uniform_int_distribution<>(32, 95)(gen))
					                 : int16_t{0};
			const unsigned mask = std::uniform_int_distribution<unsigned>(0, 0xFFFF)(gen);
			for (int x = 0; x < 4; x++)
				for (int y = 0; y < 4; y++) PieceCells[x][y] = (mask >> (4 * y + x)) & 1;
			CurX = static_cast<int16_t>(std::uniform_int_distribution<>(0, WellW - 1)(gen));
			CurY = static_cast<int16_t>(std::uniform_int_distribution<>(-3, WellH - 1)(gen));
			FlickerBase = static_cast<int16_t>(24 + 8 * std::uniform_int_distribution<>(0, 14)(gen));
			Shift = shift;

			std::memset(ImagePixels(WellImage), kUnwritten, static_cast<size_t>(ImgW * ImgH));
			SeedRandom(trial);
			RenderWell();
			const std::vector<uint8_t> fast = ImageBytes();
			const float nextAfterFast = Random();

			SeedRandom(trial);
			const std::vector<uint8_t> plain = ReferencePicture();
			const float nextAfterPlain = Random();

			ASSERT_EQ(fast, plain) << size.w << "x" << size.h << " shift " << shift << " piece at "
			                       << CurX << "," << CurY << " mask " << mask;
			ASSERT_EQ(nextAfterFast, nextAfterPlain) << "a different number of random draws";
		}
	}
}

TEST(EffectsRenderWell, PutsTheWholeImageOnTheScreen) {
	SetUpWell(32, 32);
	for (int x = 0; x < WellW; x++)
		for (int y = WellH / 2; y < WellH; y++) Well(x, y) = static_cast<int16_t>(32 + (x * 7 + y) % 64);
	SetPieceRow(0);
	CurX = 30;
	CurY = 3;
	Shift = 17;
	RenderWell();
	const uint8_t* pixels = ImagePixels(WellImage);
	for (int y = 0; y < ImgH; y++)
		for (int x = 0; x < ImgW; x++) ASSERT_EQ(ShownPixel(x, y), pixels[y * ImgW + x]) << x << "," << y;
	EXPECT_EQ(PixelAt(WellLeft - 1, WellTop), 0);
	EXPECT_EQ(PixelAt(WellLeft + ImgW, WellTop + ImgH - 1), 0);
}

// The state play starts with: no turn, the band at 64 .. 95, and in an
// empty well nothing but the piece's 4 cells of 25 pixels.
TEST(EffectsRenderWell, FirstFrameInEmptyWellShowsOnlyThePiece) {
	SetUpWell(16, 24);
	PieceCells[1][0] = PieceCells[0][1] = PieceCells[1][1] = PieceCells[2][1] = 1;  // a T
	CurX = WellW / 2;
	CurY = 0;
	RenderWell();
	int piecePixels = 0;
	for (int y = 0; y < ImgH; y++)
		for (int x = 0; x < ImgW; x++) {
			const uint8_t colour = ShownPixel(x, y);
			const int px = x / kCellPixels - CurX;
			const int py = y / kCellPixels - CurY;
			const bool inPiece = px >= 0 && px <= 3 && py >= 0 && py <= 3 && PieceCells[px][py] != 0;
			if (inPiece) {
				piecePixels++;
				EXPECT_GE(colour, 64) << x << "," << y;
				EXPECT_LE(colour, 95) << x << "," << y;
			} else {
				EXPECT_EQ(colour, 0) << x << "," << y;
			}
		}
	EXPECT_EQ(piecePixels, 100);
}

// Every piece pixel has its own draw: the 100 colours are not all alike,
// and the next frame draws them afresh.
TEST(EffectsRenderWell, PiecePixelsShimmerFromFrameToFrame) {
	SetUpWell(8, 16);
	SetPieceRow(0);
	CurX = 2;
	CurY = 5;
	RenderWell();
	const std::vector<uint8_t> first = ImageBytes();
	RenderWell();
	const std::vector<uint8_t> second = ImageBytes();
	int distinct[32] = {};
	int changed = 0;
	for (int x = CurX * kCellPixels; x < (CurX + 4) * kCellPixels; x++)
		for (int y = CurY * kCellPixels; y < (CurY + 1) * kCellPixels; y++) {
			const size_t at = static_cast<size_t>(y * ImgW + x);
			ASSERT_TRUE(first[at] >= 64 && first[at] <= 95) << x << "," << y;
			distinct[first[at] - 64]++;
			changed += first[at] != second[at];
		}
	int coloursUsed = 0;
	for (int n : distinct) coloursUsed += n > 0;
	EXPECT_GT(coloursUsed, 16);
	EXPECT_GT(changed, 80);
}

// A bar whose box starts two columns before the right edge: two cells at
// the right edge and two at the left, in the same pixel rows.
TEST(EffectsRenderWell, PieceAcrossTheSeamShowsOnBothEdges) {
	SetUpWell(8, 16);
	SetPieceRow(1);
	CurX = 6;
	CurY = 2;
	Well(3, 3) = 40;
	RenderWell();
	for (int y = 0; y < ImgH; y++)
		for (int x = 0; x < ImgW; x++) {
			const int cellX = x / kCellPixels;
			const int cellY = y / kCellPixels;
			const uint8_t colour = ShownPixel(x, y);
			if (cellY == 3 && (cellX == 6 || cellX == 7 || cellX == 0 || cellX == 1)) {
				EXPECT_GE(colour, 64) << x << "," << y;
				EXPECT_LE(colour, 95) << x << "," << y;
			} else if (cellY == 3 && cellX == 3) {
				EXPECT_EQ(colour, 40) << x << "," << y;
			} else {
				EXPECT_EQ(colour, 0) << x << "," << y;
			}
		}
}

// The settled cell in column 0 under each turn of the 40-pixel-wide well:
// ImgW + 1 is a full width plus one pixel, the same as 1.
TEST(EffectsRenderWell, ShiftTurnsThePictureRight) {
	struct Case {
		int16_t shift;
		int firstColumn;  // where the cell's 5 columns start on the screen
	};
	const Case cases[] = {{0, 0}, {1, 1}, {37, 37}, {39, 39}, {40, 0}, {41, 1}};
	for (const Case& test : cases) {
		SetUpWell(8, 16);
		ASSERT_EQ(ImgW, 40);
		Well(0, 4) = 50;
		CurY = 12;  // an empty piece, out of the way
		Shift = test.shift;
		RenderWell();
		for (int x = 0; x < ImgW; x++) {
			const bool inCell = (x - test.firstColumn + ImgW) % ImgW < kCellPixels;
			for (int y = 20; y < 25; y++)
				EXPECT_EQ(ShownPixel(x, y), inCell ? 50 : 0) << "Shift " << Shift << " at " << x << "," << y;
		}
	}
}

TEST(EffectsFlicker, BandSlidesBetween24And136WithPeriod28) {
	SetUpWell(8, 16);
	const int16_t period[28] = {64,  72,  80,  88,  96,  104, 112, 120, 128, 136, 128, 120, 112, 104,
	                            96,  88,  80,  72,  64,  56,  48,  40,  32,  24,  32,  40,  48,  56};
	for (int frame = 0; frame < 3 * 28; frame++) {
		ASSERT_EQ(FlickerBase, period[frame % 28]) << "frame " << frame;
		AdvanceFlicker();
	}
}

TEST(EffectsShift, WobbleCyclesOneTwoZeroAndHoldsWhileOff) {
	SetUpWell(16, 16);
	WobbleOn = true;
	const int16_t offsets[] = {1, 2, 0, 1, 2, 0, 1, 2, 0};
	const int16_t velocities[] = {1, -2, 1, 1, -2, 1, 1, -2, 1};
	for (int frame = 0; frame < 9; frame++) {
		ComputeShift();
		EXPECT_EQ(Shift, offsets[frame]) << "frame " << frame;
		EXPECT_EQ(WobbleOfs, offsets[frame]) << "frame " << frame;
		EXPECT_EQ(WobbleVel, velocities[frame]) << "frame " << frame;
	}
	ComputeShift();  // offset 1
	WobbleOn = false;
	for (int frame = 0; frame < 4; frame++) {
		ComputeShift();
		EXPECT_EQ(Shift, 0);
		EXPECT_EQ(WobbleOfs, 1);
		EXPECT_EQ(WobbleVel, 1);
	}
	WobbleOn = true;
	ComputeShift();
	EXPECT_EQ(Shift, 2) << "the oscillator goes on where it stopped";
}

TEST(EffectsShift, ScrollWrapsAndStaysWhereItStopped) {
	SetUpWell(8, 24);
	ScrollOn = true;
	for (int frame = 1; frame < ImgW; frame++) {
		ComputeShift();
		ASSERT_EQ(ScrollPos, frame);
		ASSERT_EQ(Shift, frame);
	}
	EXPECT_EQ(ScrollPos, ImgW - 1);
	ComputeShift();
	EXPECT_EQ(ScrollPos, 0) << "from ImgW - 1 back to 0";
	EXPECT_EQ(Shift, 0);
	ComputeShift();
	ComputeShift();
	ScrollOn = false;
	for (int frame = 0; frame < 3; frame++) {
		ComputeShift();
		EXPECT_EQ(ScrollPos, 2);
		EXPECT_EQ(Shift, 2);
	}
}

TEST(EffectsShift, ScrollAtTheEndPlusWobbleAtTwoIsWidthPlusOne) {
	SetUpWell(32, 32);
	ScrollOn = true;
	ScrollPos = static_cast<int16_t>(ImgW - 2);
	WobbleOn = true;
	WobbleOfs = 1;
	WobbleVel = 1;
	ComputeShift();
	EXPECT_EQ(ScrollPos, ImgW - 1);
	EXPECT_EQ(WobbleOfs, 2);
	EXPECT_EQ(Shift, ImgW + 1);
}

}  // namespace
