#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "effects/palette_cycle.h"
#include "i_clock.h"
#include "rules/game_state.h"
#include "rules/play_loop.h"
#include "rules_fixture.h"
#include "rules_play_fixture.h"
#include "test_support.h"

TEST_F(Play, StartPreparesTheWellForEverySize) {
	const struct {
		int16_t w, h;
		int imgW, imgH, left, top;
		size_t lastIndex;
	} sizes[] = {
		{16, 24, 80, 120, 120, 40, 4802}, {8, 24, 40, 120, 140, 40, 2402},
		{16, 16, 80, 80, 120, 60, 3202},  {24, 24, 120, 120, 100, 40, 7202},
		{32, 32, 160, 160, 80, 20, 12802}, {8, 16, 40, 80, 140, 60, 1602},
	};
	for (const auto& s : sizes) {
		SCOPED_TRACE(std::to_string(s.w) + " x " + std::to_string(s.h));
		StartTestMachine(kTenOClock);
		StartEmptyWell(s.w, s.h);
		FillBox(0, 0, 319, 199, kBackground);
		// Leftovers that the start must replace.
		FlickerBase = FlickerStep = ScrollPos = WobbleOfs = WobbleVel = WobbleLim = Shift = 99;
		WobbleOn = ScrollOn = true;
		LastDrop = 5.0;
		Key = "X";
		StartPlay();
		EXPECT_EQ(ImgW, s.imgW);
		EXPECT_EQ(ImgH, s.imgH);
		EXPECT_EQ(WellLeft, s.left);
		EXPECT_EQ(WellTop, s.top);
		EXPECT_EQ(WellImage.size(), s.lastIndex + 1);
		EXPECT_EQ(ImageWidth(WellImage), s.imgW);
		EXPECT_EQ(ImageHeight(WellImage), s.imgH);
		EXPECT_EQ(RowStart.size(), static_cast<size_t>(s.imgH + 1));
		EXPECT_EQ(Well.lastCol, s.w);
		EXPECT_EQ(Well.lastRow, s.h);
		EXPECT_EQ(std::vector<int16_t>(Well.cells.size(), 0), Well.cells);

		// The captured rectangle: black but for the two corner points.
		const uint8_t* pixels = ImagePixels(WellImage);
		int marked = 0;
		for (int i = 0; i < s.imgW * s.imgH; i++) marked += pixels[i] != 0;
		EXPECT_EQ(marked, 2);
		EXPECT_EQ(pixels[0], DrawingColour());
		EXPECT_EQ(pixels[s.imgW * s.imgH - 1], DrawingColour());
		EXPECT_EQ(PixelAt(s.left + 1, s.top), 0);
		EXPECT_EQ(PixelAt(s.left - 1, s.top), kBackground);

		// Only a well 8 cells wide puts the 20 x 20 square on the screen.
		const int corner = s.w == 8 ? 0 : kBackground;
		EXPECT_EQ(PixelAt(0, 0), corner);
		EXPECT_EQ(PixelAt(19, 19), corner);
		EXPECT_EQ(PixelAt(20, 0), kBackground);
		EXPECT_EQ(PixelAt(0, 20), kBackground);

		EXPECT_EQ(CurX, s.w / 2);
		EXPECT_EQ(CurY, 0);
		EXPECT_EQ(NextImage.size(), 203u);
		EXPECT_EQ(std::make_tuple(FlickerBase, FlickerStep, ScrollPos, WobbleOfs, WobbleVel, WobbleLim, Shift),
		          std::make_tuple(64, 8, 0, 0, 1, 2, 0));
		EXPECT_FALSE(WobbleOn);
		EXPECT_FALSE(ScrollOn);
		EXPECT_EQ(LastDrop, 0.0);
		EXPECT_TRUE(Key.empty());
		EXPECT_EQ(DropInterval, 1.0f);
		EXPECT_EQ(WobbleDue, 36008);
		EXPECT_EQ(ScrollDue, 36005);
	}
}

TEST_F(Play, DeadlinesRoundHalvesToEven) {
	// A start whose clock reading ends in exactly half a second.
	double start = -1;
	for (int k = 0; k < 400 && start < 0; k++) {
		StartTestMachine(kTenOClock + k * 0.01);
		if (std::fmod(static_cast<double>(Clock()), 1.0) == 0.5) start = kTenOClock + k * 0.01;
	}
	ASSERT_GE(start, 0) << "no reading ends in .5";
	Begin(start, 16, 24);
	// Half a second past an odd whole second goes up, past an even one down.
	auto evenNeighbour = [](double value) {
		const auto whole = static_cast<int32_t>(std::floor(value));
		return whole % 2 == 0 ? whole : whole + 1;
	};
	EXPECT_EQ(WobbleDue, evenNeighbour(Clock() + 8.0));
	EXPECT_EQ(ScrollDue, evenNeighbour(Clock() + 5.0));
	EXPECT_NE(WobbleDue - ScrollDue, 3) << "one of the two rounds up, the other down";
}

TEST_F(Play, GravityStepsInTheFirstFrameAndThenAfterEachSecond) {
	std::vector<int64_t> steps;
	int16_t row = CurY;
	for (int frame = 0; frame < 200; frame++) {
		const int64_t now = I_FrameCount();
		ASSERT_EQ(PlayFrame(), 0);
		if (CurY != row) {
			EXPECT_EQ(CurY, row + 1);
			steps.push_back(now);
			row = CurY;
		}
	}
	ASSERT_GE(steps.size(), 4u);
	EXPECT_EQ(steps[0], 0);
	// Each later step comes in the first frame whose clock reading is more
	// than a second past the reading of the step before.
	auto reading = [](int64_t frame) { return static_cast<double>(static_cast<float>(I_ClockAtFrame(frame))); };
	for (size_t i = 1; i < steps.size(); i++) {
		EXPECT_GT(reading(steps[i]) - reading(steps[i - 1]), 1.0) << "step " << i;
		EXPECT_LE(reading(steps[i] - 1) - reading(steps[i - 1]), 1.0) << "step " << i;
	}
}

TEST_F(Play, SidewaysKeysWrapRoundTheWell) {
	const struct {
		const char* key;
		int16_t from, to;
		bool blocked;
	} cases[] = {
		{"Left", 0, 15, false}, {"Right", 15, 0, false}, {"Left", 5, 4, false},
		{"Right", 5, 6, false}, {"Left", 0, 0, true},    {"Right", 15, 15, true},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(std::string(c.key) + " from " + std::to_string(c.from));
		Begin(kTenOClock, 16, 24);
		PastFirstFrame();
		CurX = c.from;
		// The L fills box column 1 in rows 0 to 2: a cell beside it blocks.
		if (c.blocked) Well((c.from + (std::string(c.key) == "Left" ? 0 : 2) + WellW) % WellW, 2) = 40;
		TypeKeys({c.key});
		ASSERT_EQ(PlayFrame(), 0);
		EXPECT_EQ(CurX, c.to);
		EXPECT_EQ(CurY, 1);
	}
}

TEST_F(Play, DownMovesOneRowWithoutRestartingGravity) {
	PastFirstFrame();
	const double lastDrop = LastDrop;
	TypeKeys({"Down"});
	ASSERT_EQ(PlayFrame(), 0);
	EXPECT_EQ(CurY, 2);
	EXPECT_EQ(LastDrop, lastDrop);
}

TEST_F(Play, DownAgainstTheFloorOrACellLocksInTheSameFrame) {
	const struct {
		const char* what;
		int16_t y;
		bool cellBelow;
	} cases[] = {{"floor", 21, false}, {"settled cell", 10, true}};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		Begin(kTenOClock, 16, 24);
		NextPiece = 4;
		PastFirstFrame();
		CurY = c.y;
		if (c.cellBelow) Well(CurX + 1, c.y + 3) = 50;
		const int before = SettledCount();
		TypeKeys({"Down"});
		ASSERT_EQ(PlayFrame(), 0);
		EXPECT_EQ(SettledCount(), before + 4);
		// The L settled where it stood: column 9 rows y to y + 2, and column 10.
		for (int y = c.y; y <= c.y + 2; y++) EXPECT_NE(Well(9, y), 0) << "row " << y;
		EXPECT_NE(Well(10, c.y + 2), 0);
		EXPECT_EQ(CurPiece, 4);
		EXPECT_EQ(CurY, 0);
	}
}

TEST_F(Play, GravityMovesTheNewPieceInTheFrameOfTheLock) {
	PastFirstFrame();
	CurY = 21;
	LastDrop -= 2.0;  // gravity is due in this frame
	TypeKeys({"Down"});
	ASSERT_EQ(PlayFrame(), 0);
	EXPECT_EQ(SettledCount(), 4);
	EXPECT_EQ(CurY, 1);
}

TEST_F(Play, GravityCountsItsIntervalFromTheEndOfAFlash) {
	PastFirstFrame();
	// The L on the floor completes row 23 when it settles.
	CurY = 21;
	for (int x = 0; x < WellW; x++)
		if (x != 9 && x != 10) Well(x, 23) = 50;
	while (Clock() - LastDrop <= 1.0) {
		const int64_t before = I_FrameCount();
		ASSERT_EQ(PlayFrame(), 0);
		ASSERT_EQ(I_FrameCount(), before + 1) << "nothing flashed yet";
	}
	const double stepClock = Clock();
	ASSERT_EQ(PlayFrame(), 0);
	ASSERT_EQ(Speed, 20) << "the row went";
	// The flash let frames pass; the last reading before this frame's end
	// is the one gravity keeps.
	const double afterFlash = static_cast<float>(I_ClockAtFrame(I_FrameCount() - 1));
	EXPECT_EQ(LastDrop, afterFlash);
	EXPECT_GT(LastDrop, stepClock) << "the flash took time";
}

TEST_F(Play, UpTurnsOnlyWhereThePieceWouldFitOneRowHigher) {
	// At row 0 the row above is open space.
	TypeKeys({"Up"});
	ASSERT_EQ(PlayFrame(), 0);
	EXPECT_EQ(CurRot, 1);

	const struct {
		const char* key;
		int16_t rot;
	} cases[] = {{"Up", 0}, {"X", 1}};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.key);
		Begin(kTenOClock, 16, 24);
		PastFirstFrame();
		// A cell right above the L's stem: the L cannot rise, but its turn fits.
		CurY = 5;
		Well(CurX + 1, 4) = 40;
		TypeKeys({c.key});
		ASSERT_EQ(PlayFrame(), 0);
		EXPECT_EQ(CurRot, c.rot);
	}
}

TEST_F(Play, LowerCaseAndLetterScanCodesActAsCapitals) {
	const struct {
		const char* key;
		const char* same;
	} cases[] = {
		{"a", "A"}, {"s", "S"}, {"z", "Z"}, {"x", "X"}, {"f", "F"},
		{"scan:104", "Up"}, {"scan:107", "Left"}, {"scan:109", "Right"}, {"scan:112", "Down"},
	};
	auto outcome = [this](const char* key) {
		Begin(kTenOClock, 16, 24);
		PastFirstFrame();
		if (key) TypeKeys({key});
		PlayFrame();
		return std::make_tuple(CurX, CurY, CurRot, WobbleOn, ScrollOn, I_FrameCount());
	};
	const auto nothing = outcome(nullptr);
	for (const auto& c : cases) {
		SCOPED_TRACE(c.key);
		const auto capital = outcome(c.same);
		EXPECT_NE(capital, nothing) << "the capital does something";
		EXPECT_EQ(outcome(c.key), capital);
	}
}

TEST_F(Play, WobbleKeyQuickensGravityAtOnceAndShowsTwoFramesLater) {
	PastFirstFrame();
	// Past a quarter second, short of a whole one: no step without the key.
	while (Clock() - LastDrop <= 0.3) Frames(1);
	ASSERT_EQ(CurY, 1);
	TypeKeys({"A"});
	ASSERT_EQ(PlayFrame(), 0);
	EXPECT_TRUE(WobbleOn);
	EXPECT_EQ(CurY, 2);
	EXPECT_EQ(Shift, 0) << "this frame's offset was computed before the key";
	ASSERT_EQ(PlayFrame(), 0);
	EXPECT_EQ(WobbleOfs, 1);
	EXPECT_EQ(Shift, 1) << "drawn by the frame after";
}

TEST_F(Play, EscLetsItsFrameFinish) {
	TypeKeys({"Esc"});
	const float clock = Clock();
	EXPECT_EQ(PlayFrame(), 1);
	EXPECT_EQ(CurY, 1) << "gravity ran";
	EXPECT_EQ(I_FrameCount(), 1);
	const float t = static_cast<float>(static_cast<double>(clock) * Speed);
	for (int i = 1; i <= 255; i++) {
		const Rgb16 colour = RainbowColour(static_cast<int16_t>(i), t);
		const DacEntry entry = DacAt(i);
		ASSERT_EQ(std::make_tuple(int(entry.r), int(entry.g), int(entry.b)),
		          std::make_tuple(int(colour.r), int(colour.g), int(colour.b)))
		    << "palette entry " << i;
	}
}

TEST_F(Play, ExtendedKeyWithScanCode27IsNotEsc) {
	TypeKeys({"scan:27"});
	EXPECT_EQ(PlayFrame(), 0);
}

TEST_F(Play, RunGameReturnsOnEsc) {
	// Enter takes the first size offered; Esc ends the first frame of play.
	TypeKeys({"Enter", "Esc"});
	WellW = 16;
	WellH = 24;
	EXPECT_EQ(RunUntilEnd([] { RunGame(); }), -1);
	EXPECT_EQ(WellW, 16);
	EXPECT_EQ(WellH, 24);
	EXPECT_EQ(CurY, 1);
}

TEST_F(Play, SpaceSettlesThePieceInMidAir) {
	PastFirstFrame();
	CurY = 5;
	TypeKeys({"Space"});
	ASSERT_EQ(PlayFrame(), 0);
	EXPECT_NE(Well(9, 5), 0);
	EXPECT_NE(Well(9, 7), 0);
	EXPECT_NE(Well(10, 7), 0);
	EXPECT_EQ(SettledCount(), 4);
	EXPECT_EQ(CurY, 0);
}

TEST_F(Play, SpaceBeforeThePieceHasFallenEndsTheGame) {
	StartMachineForTopOut();
	StartEmptyWell(16, 24);
	StartPlay();
	TypeKeys({"Space"});
	EXPECT_EQ(RunUntilEnd([] { PlayFrame(); }), 0);
	EXPECT_EQ(SettledCount(), 4);
}

TEST_F(Play, PieceThatCannotLeaveRowZeroEndsTheGameAtTheFirstStep) {
	StartMachineForTopOut();
	StartEmptyWell(16, 24);
	StartPlay();
	for (int x = 8; x < 12; x++) Well(x, 3) = 40;  // right under the new L
	EXPECT_EQ(RunUntilEnd([] { PlayFrame(); }), 0);
}
