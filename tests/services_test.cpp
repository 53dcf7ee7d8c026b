// The screen, palette and keyboard services the game is written against.
#include <gtest/gtest.h>

#include <cstring>

#include "i_keyboard.h"
#include "i_video.h"
#include "screen_services.h"
#include "test_support.h"

namespace {

std::vector<uint8_t> ScreenCopy() { return std::vector<uint8_t>(I_Screen(), I_Screen() + kScreenW * kScreenH); }

void Scribble() {
	// Neighbours in a row differ by 7, and a pixel differs from the one above it by 193 (320 * 7 +
	// 1, modulo 256), so a copy that is off by a column or a row shows up as wrong values. Pixel
	// (123, 42), for example, is index 13563 and holds 7.
	for (int i = 0; i < kScreenW * kScreenH; i++) I_Screen()[i] = static_cast<uint8_t>(i * 7 + i / 320);
}

}  // namespace

TEST(GraphicsMode, EnteringSetsTheDefaultsAndAgainChangesNothing) {
	StartTestMachine(0, 35, false);
	Scribble();
	SetGraphicsMode();
	EXPECT_EQ(PixelAt(100, 100), 0);
	EXPECT_EQ(DrawingColour(), 15);
	EXPECT_EQ(DacAt(15).r, 63);

	// The screen, DAC entry 15 and the drawing colour are all moved off their defaults first, so a
	// second call that reset one of them would be caught below.
	Scribble();
	int16_t index = 15, r = 1, g = 2, b = 3;
	WriteDac(index, r, g, b);
	SetTextColour(1);
	const std::vector<uint8_t> before = ScreenCopy();
	SetGraphicsMode();
	EXPECT_EQ(ScreenCopy(), before);
	EXPECT_EQ(DacAt(15).r, 1);
	EXPECT_EQ(DacAt(15).b, 3);
	EXPECT_EQ(DrawingColour(), 1);
}

TEST(Images, CaptureLayoutMatchesTheBlockFormat) {
	StartTestMachine();
	Scribble();
	Image block;
	CaptureImage(120, 40, 199, 159, block);
	// The first word is the width in bits: columns 120 to 199 are 80 pixels of 8 bits. The second
	// is the row count, 159 - 40 + 1. Both corners are inclusive.
	EXPECT_EQ(block[0], 640);
	EXPECT_EQ(block[1], 120);
	const uint8_t* bytes = reinterpret_cast<const uint8_t*>(block.data());
	EXPECT_EQ(bytes[167], PixelAt(120 + 3, 40 + 2));  // 4 header bytes + 2 rows of 80 + 3

	// Corners in either order give the same block; putting it back restores the screen.
	Image reversed;
	CaptureImage(199, 159, 120, 40, reversed);
	EXPECT_EQ(block, reversed);
	const std::vector<uint8_t> before = ScreenCopy();
	// Clears the screen so that a match below can only come from PutImage.
	FillBox(0, 0, 319, 199, 0);
	PutImage(120, 40, block);
	for (int y = 40; y <= 159; y++)
		for (int x = 120; x <= 199; x++) ASSERT_EQ(PixelAt(x, y), before[y * kScreenW + x]);
	// The column just left of the block held 105 before the clear; it stays 0, so the put keeps to
	// the block's own area.
	EXPECT_EQ(PixelAt(119, 40), 0);
}

TEST(Images, PutOverwritesEveryPixelIncludingColourZero) {
	StartTestMachine();
	FillBox(0, 0, 319, 199, 9);
	Image block;
	// The size is in 16-bit words: two for the header and two for the four pixel bytes. The pixels
	// not set below are expected to be 0.
	CreateImage(block, 2 + 2);  // 2 x 2 pixels
	block[0] = 16;
	block[1] = 2;
	// Index 3 is row 1 * width 2 + column 1, which lands at (11, 11) when the block is put at (10,
	// 10).
	ImagePixels(block)[3] = 5;
	PutImage(10, 10, block);
	EXPECT_EQ(PixelAt(10, 10), 0);
	EXPECT_EQ(PixelAt(11, 11), 5);
	EXPECT_EQ(PixelAt(12, 10), 9);
}

TEST(Drawing, BoxesInEitherCornerOrderAndClipped) {
	StartTestMachine();
	FillBox(0, 0, 319, 199, 7);
	FillBox(199, 159, 120, 40, 0);
	const std::vector<uint8_t> reversed = ScreenCopy();
	FillBox(0, 0, 319, 199, 7);
	FillBox(120, 40, 199, 159, 0);
	EXPECT_EQ(ScreenCopy(), reversed);
	EXPECT_EQ(PixelAt(120, 40), 0);
	EXPECT_EQ(PixelAt(199, 159), 0);
	EXPECT_EQ(PixelAt(200, 159), 7);

	// Outside the screen nothing is drawn and nothing breaks.
	FillBox(-60, -60, -41, -41, 3);
	// Only the part from (0, 0) to (2, 2) is on the screen, so (3, 3) keeps the background 7.
	FillBox(-5, -5, 2, 2, 4);
	DrawLine(-10, 5, 400, 5, 6);
	// An outline only: both corners are drawn, but (110, 90), one step inside, keeps its 7.
	DrawBox(109, 89, 211, 111, 1);
	EXPECT_EQ(PixelAt(0, 0), 4);
	EXPECT_EQ(PixelAt(3, 3), 7);
	EXPECT_EQ(PixelAt(319, 5), 6);
	EXPECT_EQ(PixelAt(109, 89), 1);
	EXPECT_EQ(PixelAt(211, 111), 1);
	EXPECT_EQ(PixelAt(110, 90), 7);
}

TEST(Drawing, PlotPointUsesTheDrawingColour) {
	StartTestMachine();
	SetTextColour(1);
	PlotPoint(5, 6);
	PlotPoint(-1, 6);
	EXPECT_EQ(PixelAt(5, 6), 1);
}

TEST(Text, PrintAtFillsWholeCellsAndMovesTheCursor) {
	StartTestMachine();
	FillBox(0, 0, 319, 199, 9);
	SetTextColour(128);
	// Row and column count from 1 in cells of 8 x 8 pixels: row 13 starts at y = 12 * 8 = 96 and
	// column 16 at x = 15 * 8 = 120. Nine characters end at x = 191.
	PrintAt(13, 16, "GAME OVER");
	int lit = 0;
	for (int y = 0; y < kScreenH; y++)
		for (int x = 0; x < kScreenW; x++) {
			const bool inside = x >= 120 && x <= 191 && y >= 96 && y <= 103;
			const uint8_t p = PixelAt(x, y);
			if (!inside) {
				ASSERT_EQ(p, 9) << x << "," << y;
			} else {
				ASSERT_TRUE(p == 0 || p == 128) << x << "," << y;
				lit += p == 128;
			}
		}
	EXPECT_GT(lit, 8 * 10);  // eight letters of bold strokes
	// The blank between the words is a whole cell of colour 0.
	for (int y = 96; y <= 103; y++)
		for (int x = 152; x <= 159; x++) EXPECT_EQ(PixelAt(x, y), 0);
}

TEST(Keyboard, PollKeyGivesCharactersAndExtendedPairs) {
	StartTestMachine();
	EXPECT_EQ(PollKey(), "");
	TypeKeys({"Right", "a", "Enter", "Esc", "Space", "scan:59"});
	// The length is given because the leading NUL would otherwise end the string. The second byte
	// is the scan code.
	EXPECT_EQ(PollKey(), std::string("\0\x4d", 2));
	EXPECT_EQ(PollKey(), "a");
	EXPECT_EQ(PollKey(), "\r");
	EXPECT_EQ(PollKey(), "\x1b");
	EXPECT_EQ(PollKey(), " ");
	EXPECT_EQ(PollKey(), std::string("\0\x3b", 2));
	EXPECT_EQ(PollKey(), "");
}

TEST(Palette, WriteKeepsTheLowSixBits) {
	StartTestMachine();
	// A component keeps value & 63: 64 gives 0, -1 gives 63, 255 gives 63 and 256 + 5 gives 5.
	struct Case {
		int16_t r, g, b;
		DacEntry expected;
	} cases[] = {
	    {64, 0, -1, {0, 0, 63}},
	    {63, 62, 1, {63, 62, 1}},
	    {127, 128, 255, {63, 0, 63}},
	    {256 + 5, -64, 0, {5, 0, 0}},
	};
	for (Case& c : cases) {
		int16_t index = 1;
		WriteDac(index, c.r, c.g, c.b);
		// -1 is outside 0 to 63, so a component that ReadDac left unset could not pass for a
		// result.
		int16_t i = 1, r = -1, g = -1, b = -1;
		ReadDac(i, r, g, b);
		EXPECT_EQ(r, c.expected.r);
		EXPECT_EQ(g, c.expected.g);
		EXPECT_EQ(b, c.expected.b);
	}
	// The index is taken as its low byte, so 257 is entry 1.
	int16_t index = 257, r = 10, g = 20, b = 30;
	WriteDac(index, r, g, b);
	EXPECT_EQ(DacAt(1).g, 20);
}

TEST(Clock, SeenFromAStoredValueAcrossMidnight) {
	StartTestMachine(86399.0, 35);
	const double before = Clock();
	// 70 frames at 35 a second take the clock from 86399 past 86400, where it starts again from 0.
	for (int i = 0; i < 70; i++) WaitFrame();  // two seconds: the clock has fallen back to ~1
	EXPECT_LT(Clock(), 2.0f);
	// The clock now reads less than the stored value, so a day is added: about 1 + 86400. For the
	// stored 1.0 below no day is added.
	EXPECT_GT(ClockSeenFrom(before), 86400.0);
	EXPECT_NEAR(ClockSeenFrom(before) - before, 2.0, 0.1);
	EXPECT_EQ(ClockSeenFrom(1.0), static_cast<double>(Clock()));
}
