// The title screen: the plasma values, the progress bar, and what the screen
// and palette show during and after the title.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "effects/palette_cycle.h"
#include "i_clock.h"
#include "i_font.h"
#include "i_system.h"
#include "i_video.h"
#include "rules/game_state.h"
#include "screens/title_screen.h"
#include "screen_services.h"
#include "test_support.h"

namespace {

// A fixed starting clock gives the title the same random seed and palette phase on each run, so
// the pictures can be compared exactly.
constexpr double kStartClock = 1000.0;

using Screen = std::vector<uint8_t>;

// Copies the pixels out of the machine, so a picture taken from one run can still be compared
// after the machine is started again.
Screen CurrentScreen() { return Screen(I_Screen(), I_Screen() + kScreenW * kScreenH); }

// Uses whatever CentreX and CentreY hold at the time of the call. To match a title run it must be
// called after that run, when the centre the title drew is still in place.
Screen PlasmaPicture() {
	Screen picture(kScreenW * kScreenH);
	for (int y = 0; y < kScreenH; y++)
		for (int x = 0; x < kScreenW; x++)
			picture[y * kScreenW + x] = static_cast<uint8_t>(PlasmaValue(float(x), float(y)));
	return picture;
}

// The ripple part of a pixel, worked out here from the distance alone.
int RippleValue(int x, int y) {
	// The sine stays within -1 and 1, so the floored result lies in 1 .. 127. At the centre itself
	// r is 0 and the result is 64.
	const double r = Distance(CentreY - float(y), CentreX - float(x));
	return static_cast<int>(std::floor(63.0 * std::sin(r / 8.0) + 64.0));
}

void ExpectPalettePhase(float clock, const char* when) {
	// The product is formed in double and then rounded to float. The entries are compared exactly,
	// so another rounding here could pick a slightly different phase and fail.
	const float t = static_cast<float>(static_cast<double>(clock) * 60.0);
	// Entries 0 and 1 stay out of the rainbow: the first is the black background, the second the
	// grey of the texts and the bar frame. They are checked on their own below.
	for (int i = 2; i <= 255; i++) {
		const Rgb16 c = RainbowColour(static_cast<int16_t>(i), t);
		// The mask keeps the low six bits of each component, because a palette entry holds values
		// of 0 .. 63.
		const DacEntry e = DacAt(i);
		ASSERT_EQ(e.r, c.r & 63) << when << " entry " << i;
		ASSERT_EQ(e.g, c.g & 63) << when << " entry " << i;
		ASSERT_EQ(e.b, c.b & 63) << when << " entry " << i;
	}
	const DacEntry grey = DacAt(1);
	EXPECT_EQ(grey.r, 32) << when;
	EXPECT_EQ(grey.g, 32) << when;
	EXPECT_EQ(grey.b, 32) << when;
	const DacEntry black = DacAt(0);
	EXPECT_EQ(black.r + black.g + black.b, 0) << when;
}

struct TitleText {
	// Both count from 1 in character cells of 8 x 8 pixels. Row 9, column 14 therefore starts at x
	// 8 * 13 = 104, y 8 * 8 = 64.
	int row, column;
	const char* text;
};

const TitleText kTitleTexts[] = {
	{9, 14, "V U V I Z O Z A"},
	{10, 14, "CALCULATING...."},
	{16, 14, "- Orel Quantavin"},
	{20, 1, "   BEWARE:"},
	{21, 1, "  THIS GAME IS NOT FOR SANE PEOPLE!"},
};

// What the title shows while the picture is being computed: the texts in
// grey from the glyph bitmaps, the bar frame and lines 110 .. lastLineX.
Screen ExpectedTitleScreen(int lastLineX) {
	// Starts from black, so pixels outside the texts and the bar are also checked to be untouched.
	// The texts and the bar's box do not overlap: row 10 ends at y 79, the box covers y 89 .. 111,
	// and row 16 starts at y 120.
	Screen screen(kScreenW * kScreenH, 0);
	for (const TitleText& t : kTitleTexts) {
		for (size_t i = 0; i < std::strlen(t.text); i++) {
			const uint8_t* glyph = I_Glyph(static_cast<uint8_t>(t.text[i]));
			const int left = 8 * (t.column - 1 + int(i)), top = 8 * (t.row - 1);
			// The highest bit of a glyph byte is the leftmost pixel, hence the mask 0x80 shifted
			// right by gx. Clear bits leave the background as it is.
			for (int gy = 0; gy < 8; gy++)
				for (int gx = 0; gx < 8; gx++)
					if (glyph[gy] & (0x80 >> gx)) screen[(top + gy) * kScreenW + left + gx] = 1;
		}
	}
	// The frame lies one pixel outside the area of the lines, which is x 110 .. 210 and y 90 ..
	// 110.
	for (int x = 109; x <= 211; x++) screen[89 * kScreenW + x] = screen[111 * kScreenW + x] = 1;
	for (int y = 89; y <= 111; y++) screen[y * kScreenW + 109] = screen[y * kScreenW + 211] = 1;
	for (int x = 110; x <= lastLineX; x++) {
		// Each line takes its distance from the left end as its colour, but at least 2, since 0
		// and 1 are black and grey. Up to x 113 the distances 0, 1, 2, 3 give the colours 2, 2, 2,
		// 3.
		const int b = x - 110;
		for (int y = 90; y <= 110; y++) screen[y * kScreenW + x] = uint8_t(b <= 1 ? 2 : b);
	}
	return screen;
}

void ExpectScreensEqual(const Screen& expected, const Screen& actual) {
	int mismatches = 0;
	for (int y = 0; y < kScreenH; y++)
		for (int x = 0; x < kScreenW; x++) {
			const int i = y * kScreenW + x;
			// The counter goes up only where the pixels differ. The first five differences are
			// printed one by one and the rest only counted, so a wholly wrong picture does not
			// flood the log.
			if (expected[i] != actual[i] && ++mismatches <= 5)
				ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(actual[i])
				              << ", expected " << int(expected[i]);
		}
	EXPECT_EQ(mismatches, 0);
}

}  // namespace

// ---- The picture's values --------------------------------------------------

TEST(TitlePlasma, KnownValues) {
	StartTestMachine(kStartClock);
	struct Case {
		float cx, cy, x, y;
		int value;
	};
	// The result is the ripple plus the wave part, each floored by itself. For centre (160, 100)
	// and pixel (10, 20), r / 8 is 21.25 and the ripple is floor(106.5) = 106; the wave part is
	// floor(74.05) = 74, together 180. At the centre pixel the ripple is 64 and the wave part 41,
	// which makes 105.
	const Case cases[] = {
		{0, 0, 0, 0, 128},       // r = 0, both waves at their middle
		{160, 100, 160, 100, 105},
		{160, 100, 10, 20, 180},  // r = 170 exactly
		{160, 100, 0, 0, 65},
	};
	for (const Case& c : cases) {
		CentreX = c.cx;
		CentreY = c.cy;
		EXPECT_EQ(PlasmaValue(c.x, c.y), c.value)
		    << "centre (" << c.cx << ", " << c.cy << ") pixel (" << c.x << ", " << c.y << ")";
	}
}

// The comparison is exact, so the irrational lengths are expected as the double root rounded once
// to float. The offset (-199, -319) is the longest on the screen, from one corner to the opposite
// one.
TEST(TitlePlasma, DistanceIsTheEuclideanLengthInSinglePrecision) {
	struct Case {
		float a, b, r;
	};
	const Case cases[] = {
		{0, 0, 0},
		{3, 4, 5},
		{-3, 4, 5},
		{80, -150, 170},
		{-199, -319, static_cast<float>(std::sqrt(199.0 * 199 + 319.0 * 319))},
		{1, 1, static_cast<float>(std::sqrt(2.0))},
	};
	for (const Case& c : cases) EXPECT_EQ(Distance(c.a, c.b), c.r) << c.a << ", " << c.b;
}

TEST(TitlePlasma, DistanceRoundsLikeThePowerHalfOverTheWholeScreen) {
	// Every offset between a centre and a pixel, both signs being alike.
	for (int a = 0; a <= 199; a++)
		for (int b = 0; b <= 319; b++) {
			// The sum is a whole number of at most 141362, which a double holds exactly. Only the
			// root and the rounding to float can make a difference.
			const double sum = double(a) * a + double(b) * b;
			ASSERT_EQ(Distance(float(a), float(-b)), static_cast<float>(std::pow(sum, 0.5)))
			    << a << ", " << b;
		}
}

// The value worked out term by term, every pixel on its own.
int ReferenceValue(float cx, float cy, float x, float y) {
	// Everything is worked out in double except r, which passes through float as the result of
	// Distance does. The two floors must stay separate: flooring the sum once could give a value
	// one higher. The divisors stay within 22 .. 52 and 20 .. 42, so neither can become zero.
	const double ay = double(cy) - y, ax = double(cx) - x;
	const double r = static_cast<float>(std::pow(ay * ay + ax * ax, 0.5));
	const double a = std::floor(63.0 * std::sin(r / 8.0) + 64.0);
	const double s = std::sin(double(x) / (15.0 * std::cos(double(y) * 2.0 / 74.0) + 37.0) * 2.0);
	const double c = std::cos(double(y) / (11.0 * std::sin(double(x) * 2.0 / 57.0) + 31.0) * 2.0);
	return static_cast<int>(a + std::floor(s * c * 63.0 + 64.0));
}

// Guards against values kept from one call to the next. If PlasmaValue reuses work done for an
// earlier row or column, it must notice that its arguments have changed.
TEST(TitlePlasma, ValuesDoNotDependOnTheOrderOfTheCalls) {
	StartTestMachine(kStartClock);
	CentreX = 211;
	CentreY = 47;
	// Column by column, and points off the pixel grid in between.
	for (int x = 0; x < kScreenW; x++)
		for (int y = 0; y < kScreenH; y++) {
			ASSERT_EQ(PlasmaValue(float(x), float(y)), ReferenceValue(211, 47, float(x), float(y)))
			    << "pixel (" << x << ", " << y << ")";
			// Half a column to the right and on the mirrored row, so x changes with every call in
			// these loops.
			const float fx = float(x) + 0.5f, fy = float(kScreenH - 1 - y);
			ASSERT_EQ(PlasmaValue(fx, fy), ReferenceValue(211, 47, fx, fy)) << "point (" << fx << ", " << fy << ")";
		}
	// Columns left and right of the screen must be computed like the others, so x cannot be taken
	// for an index into a table of 320 columns without a check.
	for (const float x : {-1.0f, 320.0f, 400.0f})
		EXPECT_EQ(PlasmaValue(x, 3), ReferenceValue(211, 47, x, 3)) << "x " << x;
}

class TitlePlasmaCentres : public ::testing::TestWithParam<std::pair<float, float>> {
protected:
	// Runs before each test with each centre. The centre is set by hand here, because the title,
	// which would draw it at random, is not run.
	void SetUp() override {
		StartTestMachine(kStartClock);
		CentreX = GetParam().first;
		CentreY = GetParam().second;
	}
};

// The ripple and the wave part each lie in 1 .. 127, so their sum lies in 2 .. 254. The picture
// depends on this: colours 0 and 1 do not take part in the rainbow, and a pixel using them would
// stand still while the others cycle.
TEST_P(TitlePlasmaCentres, EveryValueAvoidsColours0And1And255) {
	for (int y = 0; y < kScreenH; y++)
		for (int x = 0; x < kScreenW; x++) {
			const int p = PlasmaValue(float(x), float(y));
			ASSERT_GE(p, 2) << "pixel (" << x << ", " << y << ")";
			ASSERT_LE(p, 254) << "pixel (" << x << ", " << y << ")";
		}
}

// Taking the ripple away leaves the wave part alone. For centre (160, 100) and row 100, r is 160,
// the ripple 121 and the whole value 185, which leaves 64.
TEST_P(TitlePlasmaCentres, ColumnZeroHasOnlyTheRipple) {
	// The horizontal wave is sin 0 there, so the wave part is its middle, 64.
	for (int y = 0; y < kScreenH; y++)
		ASSERT_EQ(PlasmaValue(0, float(y)) - RippleValue(0, y), 64) << "row " << y;
}

// The four corners give the longest distances, the middle gives a symmetric picture, and the last
// centre is an uneven one.
INSTANTIATE_TEST_SUITE_P(TitleCentres, TitlePlasmaCentres,
                         ::testing::Values(std::pair{0.0f, 0.0f}, std::pair{319.0f, 0.0f},
                                           std::pair{0.0f, 199.0f}, std::pair{319.0f, 199.0f},
                                           std::pair{160.0f, 100.0f}, std::pair{37.0f, 151.0f}));

// ---- The progress bar ------------------------------------------------------

struct BarCase {
	// Half the number of the row just computed. The last line is at 110 plus the whole part of p,
	// so row 7 gives 3.5 and x 113.
	float p;
	int lastLineX;
};

class TitleProgressBar : public ::testing::TestWithParam<BarCase> {};

TEST_P(TitleProgressBar, DrawsTheFrameAndOneLinePerStep) {
	StartTestMachine(kStartClock);
	// A single call on a fresh screen must draw the frame and all the lines up to p, not just the
	// newest one.
	ProgressBar(GetParam().p);
	const Screen expected = ExpectedTitleScreen(GetParam().lastLineX);
	// Only the bar's box is compared: no texts were printed here.
	for (int y = 89; y <= 111; y++)
		for (int x = 109; x <= 211; x++)
			ASSERT_EQ(PixelAt(x, y), expected[y * kScreenW + x]) << "pixel (" << x << ", " << y << ")";
	// One pixel beyond each side of the frame, to show that nothing spills out of the box.
	EXPECT_EQ(PixelAt(108, 100), 0);
	EXPECT_EQ(PixelAt(212, 100), 0);
	EXPECT_EQ(PixelAt(150, 88), 0);
	EXPECT_EQ(PixelAt(150, 112), 0);
}

INSTANTIATE_TEST_SUITE_P(TitleBarLevels, TitleProgressBar,
                         ::testing::Values(BarCase{0.0f, 110},   // after row 0
                                           BarCase{0.5f, 110},   // after row 1
                                           BarCase{3.5f, 113},   // after row 7: colours 2, 2, 2, 3
                                           BarCase{99.5f, 209}   // the end: x 210 stays black
                                           ));

// States the colours as plain numbers, independent of the formula in ExpectedTitleScreen. The
// fifth one, 0, shows that the line at x 114 is not drawn yet.
TEST(TitleProgressBarColours, AfterRowSevenTheLinesAreTwoTwoTwoThree) {
	StartTestMachine(kStartClock);
	ProgressBar(3.5f);
	const int colours[] = {2, 2, 2, 3, 0};
	for (int i = 0; i < 5; i++)
		for (int y = 90; y <= 110; y++) EXPECT_EQ(PixelAt(110 + i, y), colours[i]) << "x " << 110 + i;
}

// ---- The title as it runs --------------------------------------------------

// The title stopped at a frame boundary: each frame follows a second row.
struct StopCase {
	// Frame n comes after row 2n - 1, where p is n - 0.5, so the last line is at 109 + n. Frame 4
	// follows row 7 and gives x 113.
	int64_t maxFrames;
	int lastLineX;
};

class TitleWhileComputing : public ::testing::TestWithParam<StopCase> {};

TEST_P(TitleWhileComputing, ShowsTheTextsAndTheBarAndNothingElse) {
	MachineConfig cfg;
	cfg.headless = true;
	cfg.startClock = kStartClock;
	cfg.maxFrames = GetParam().maxFrames;
	StartTestMachine(cfg);
	// Status 3 means that the frame limit ended the run, so the screen is seen in the middle of
	// the computation.
	ASSERT_EQ(RunUntilEnd(TitleScreen), 3);
	ExpectScreensEqual(ExpectedTitleScreen(GetParam().lastLineX), CurrentScreen());
	// The last refresh came after the last computed row, before this boundary.
	ExpectPalettePhase(static_cast<float>(I_ClockAtFrame(GetParam().maxFrames - 1)), "while computing");
}

// Frame 100 is the last one the title shows, so even there the finished picture must not be
// visible yet.
INSTANTIATE_TEST_SUITE_P(TitleStops, TitleWhileComputing,
                         ::testing::Values(StopCase{1, 110}, StopCase{4, 113},
                                           StopCase{37, 146}, StopCase{100, 209}));

TEST(TitleRun, LeavesThePlasmaPictureAloneOnTheScreen) {
	StartTestMachine(kStartClock);
	// Here the title returns by itself, reported as -1. The centre it drew stays set, and
	// PlasmaPicture relies on that.
	ASSERT_EQ(RunUntilEnd(TitleScreen), -1);
	// The same picture from the values, so no text or bar pixel is left.
	ExpectScreensEqual(PlasmaPicture(), CurrentScreen());
	for (int i = 0; i < kScreenW * kScreenH; i++) {
		ASSERT_GE(I_Screen()[i], 2);
		ASSERT_LE(I_Screen()[i], 254);
	}
}

TEST(TitleRun, ShowsOneFramePerBarLineAndEndsWithTheRainbowAndGrey) {
	StartTestMachine(kStartClock);
	ASSERT_EQ(RunUntilEnd(TitleScreen), -1);
	// One frame for every second of the 200 rows.
	EXPECT_EQ(I_FrameCount(), 100);
	EXPECT_EQ(DrawingColour(), 1);
	ExpectPalettePhase(Clock(), "after the title");
}

TEST(TitleRun, SeedsFromTheClockAndDrawsTheCentreFirst) {
	// Includes midnight and a time just before the next one, the two ends of the day's clock.
	for (const double clock : {kStartClock, 12345.67, 0.0, 86399.9}) {
		StartTestMachine(clock);
		// Replays the draws the title should make: the column of the centre first, then the row.
		// The third number is kept to find out later how far the title moved the generator on.
		SeedRandom(Clock());
		const float expectedX = std::floor(Random() * 320.0);
		const float expectedY = std::floor(Random() * 200.0);
		const float following = Random();

		// The restart puts the clock back to the same time, so the title seeds with the value used
		// above.
		StartTestMachine(clock);
		ASSERT_EQ(RunUntilEnd(TitleScreen), -1);
		EXPECT_EQ(CentreX, expectedX) << "clock " << clock;
		EXPECT_EQ(CentreY, expectedY) << "clock " << clock;
		// No other draw or reseed happened during the title.
		EXPECT_EQ(Random(), following) << "clock " << clock;
	}
}

TEST(TitleRun, TheSameCentreGivesTheSamePicture) {
	StartTestMachine(kStartClock);
	ASSERT_EQ(RunUntilEnd(TitleScreen), -1);
	const Screen first = CurrentScreen();

	StartTestMachine(kStartClock);
	ASSERT_EQ(RunUntilEnd(TitleScreen), -1);
	ExpectScreensEqual(first, CurrentScreen());
}
