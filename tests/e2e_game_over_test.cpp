// Topping out, run as the real program: a piece locked in the top row fades
// the picture to black, "GAME OVER" follows on a black screen, a key typed
// during the fade is ignored and a key pressed afterwards ends the program.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "effects/flash_fade.h"
#include "i_clock.h"
#include "i_font.h"
#include "test_support.h"

namespace {

using namespace e2e;

constexpr int kClock = 50000;
constexpr int kWellW = 16, kWellH = 24;  // Enter without an arrow
constexpr Rect kText{120, 96, 191, 103};  // "GAME OVER" at text row 13, columns 16..24
constexpr uint8_t kTextColour = 128;

// The frame boundaries the fade passes through, counted on the test machine.
int64_t FadeFrames() {
	StartTestMachine(kClock, 35);
	FadeOut();
	return I_FrameCount();
}

std::string Line(int64_t frame, const std::string& key) { return std::to_string(frame) + " " + key + "\n"; }

std::string Script(const std::string& keys) { return "clock " + std::to_string(kClock) + "\n" + keys; }

// The screen after the fade: black except the letters, which are the font's
// glyphs in colour 128.
::testing::AssertionResult IsGameOverScreen(const Shot& shot) {
	const std::string text = "GAME OVER";
	for (int y = 0; y < kH; y++)
		for (int x = 0; x < kW; x++) {
			uint8_t expected = 0;
			if (kText.Contains(x, y)) {
				const uint8_t* glyph = I_Glyph(static_cast<uint8_t>(text[(x - kText.left) / 8]));
				if (glyph[y - kText.top] & (0x80 >> ((x - kText.left) % 8))) expected = kTextColour;
			}
			if (shot.At(x, y) != expected)
				return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") is " << int(shot.At(x, y))
				                                     << ", expected " << int(expected);
		}
	return ::testing::AssertionSuccess();
}

// Every component of the palette is the one of `before` scaled to the same
// level of 63, as the fade writes it; returns that level, or -1.
int FadeLevel(const Shot& before, const Shot& during) {
	for (int level = 0; level <= 63; level++) {
		bool all = true;
		for (int i = 0; i < 256 && all; i++)
			for (int k = 0; k < 3 && all; k++) {
				const float factor = static_cast<float>(before.Dac(i, k) / 63.0);
				all = during.Dac(i, k) == static_cast<int>(std::floor(level * static_cast<double>(factor)));
			}
		if (all) return level;
	}
	return -1;
}

// Enter and Space wait together: the selection takes Enter, and play frame 1
// reads Space and locks the J before gravity has moved it out of row 0.
TEST(E2eGameOver, FadeThenGameOverAndOnlyAFreshKeyEnds) {
	const int64_t fade = FadeFrames();
	ASSERT_GT(fade, 64);
	constexpr int64_t kLockFrame = 105;
	constexpr int64_t kBefore = 104;                  // the selection, in the title's colours
	constexpr int64_t kDuring = kLockFrame + 30;      // well into the fade
	const int64_t lastFade = kLockFrame + fade;       // the picture, all black
	const int64_t shown = lastFade + 1;               // "GAME OVER" appears
	const int64_t typedInFade = kLockFrame + 40;
	const int64_t later = shown + 10;
	const int64_t keyFrame = shown + 12;
	const ProgramRun run = RunScript("e2e_game_over",
	                                 Script(Line(kLockFrame, "Enter") + Line(kLockFrame, "Space") +
	                                        Line(typedInFade, "a") + Line(keyFrame, "Left")),
	                                 {kBefore, kDuring, lastFade, shown, later, keyFrame}, keyFrame + 200);
	EXPECT_EQ(run.status, 0) << run.errors;

	Shot before, during, black, gameOver, stillThere;
	ASSERT_TRUE(LoadShot(run, kBefore, &before));
	ASSERT_TRUE(LoadShot(run, kDuring, &during));
	ASSERT_TRUE(LoadShot(run, lastFade, &black));
	ASSERT_TRUE(LoadShot(run, shown, &gameOver));

	// During the fade the play screen is still there: the title picture
	// around the well, the J in row 0 ...
	EXPECT_TRUE(SameOutside(during, before, PlayAreas(kWellW, kWellH)));
	EXPECT_EQ(WellCells(during, kWellW, kWellH),
	          WellArt(kWellW, kWellH, {{0, "..........#....."}, {1, "..........#....."}, {2, ".........##....."}}))
	    << Art(WellCells(during, kWellW, kWellH));
	// ... in colours scaled down toward black, all to the same level.
	const int level = FadeLevel(before, during);
	EXPECT_GT(level, 0);
	EXPECT_LT(level, 63);
	// At its last step every colour is black, the picture unchanged.
	EXPECT_EQ(FadeLevel(before, black), 0);
	EXPECT_EQ(black.png.pixels, during.png.pixels);

	EXPECT_TRUE(IsGameOverScreen(gameOver));
	for (int k = 0; k < 3; k++) EXPECT_EQ(gameOver.Dac(0, k), 0);

	// The key typed during the fade was thrown away: the program still shows
	// "GAME OVER" ten frames on, its colours cycling.
	ASSERT_TRUE(LoadShot(run, later, &stillThere));
	EXPECT_TRUE(IsGameOverScreen(stillThere));
	EXPECT_NE(stillThere.png.palette, gameOver.png.palette);
	// Left, the fresh key, ends it in the frame that reads it.
	EXPECT_EQ(run.LastFrame(), keyFrame);
}

// Locking the first piece after gravity moved it to row 1 goes on with the
// game; the second piece, locked before it has left row 0, ends it.
TEST(E2eGameOver, SecondPieceLockedInRowZeroEndsTheGame) {
	const int64_t fade = FadeFrames();
	constexpr int64_t kEnter = 105;
	constexpr int64_t kFirstLock = kEnter + 2;   // the J is in row 1 by now
	constexpr int64_t kAfterFirst = kFirstLock + 2;
	constexpr int64_t kSecondLock = kEnter + 5;  // the next piece is still in row 0
	const int64_t shown = kSecondLock + fade + 1;
	const int64_t keyFrame = shown + 2;
	const ProgramRun run = RunScript("e2e_game_over_second",
	                                 Script(Line(kEnter, "Enter") + Line(kFirstLock, "Space") +
	                                        Line(kSecondLock, "Space") + Line(keyFrame, "Esc")),
	                                 {kAfterFirst, shown}, keyFrame + 200);
	EXPECT_EQ(run.status, 0) << run.errors;

	Shot afterFirst, gameOver;
	ASSERT_TRUE(LoadShot(run, kAfterFirst, &afterFirst));
	ASSERT_TRUE(LoadShot(run, shown, &gameOver));
	// Still playing: the settled J in rows 1..3 (its top cells may lie under
	// the new piece, which is drawn over them) and the new piece in rows 0..2.
	const std::vector<std::string> cells = WellCells(afterFirst, kWellW, kWellH);
	EXPECT_EQ(cells[3], ".........##.....") << Art(cells);
	EXPECT_EQ(cells[1][10], '#') << Art(cells);
	EXPECT_EQ(cells[2][10], '#') << Art(cells);
	int top = 0;
	for (int row = 0; row < 3; row++)
		for (const char c : cells[row]) top += c == '#';
	EXPECT_GE(top, 4) << Art(cells);
	for (int row = 4; row < kWellH; row++) EXPECT_EQ(cells[row], std::string(kWellW, '.')) << row << Art(cells);

	EXPECT_TRUE(IsGameOverScreen(gameOver));
	EXPECT_EQ(run.LastFrame(), keyFrame);
}

}  // namespace
