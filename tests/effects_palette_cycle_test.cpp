// The rainbow palette: its values at known points (where the floors sit a
// hair from the next integer), its range, and what CyclePalette writes.
#include <gtest/gtest.h>

#include "effects/palette_cycle.h"
#include "i_clock.h"
#include "i_video.h"
#include "rules/game_state.h"
#include "test_support.h"

namespace {

struct ColourCase {
	int16_t i;
	float t;
	Rgb16 expected;
};

// Values near an integer: entry 128's blue is 62.9999998 and entry 64's
// green 62.99999997, entry 192's green 1.0000003. The last two differ by
// one in a channel if the entry phase used 3.1415 in double precision.
const ColourCase kColours[] = {
    {128, 0.0f, {1, 32, 62}},
    {64, 0.0f, {32, 62, 31}},
    {192, 0.0f, {31, 1, 32}},
    {1, 0.0f, {62, 32, 1}},
    {255, 0.0f, {62, 31, 1}},
    {1, 1000.0f, {49, 26, 1}},
    {100, 123.5f, {14, 2, 52}},
    {255, 7776000.0f, {47, 62, 10}},
    {130, 1945.46f, {20, 46, 46}},
    {216, 2903.76f, {58, 59, 61}},
};

TEST(EffectsRainbowColour, KnownValues) {
	for (const ColourCase& test : kColours) {
		const Rgb16 colour = RainbowColour(test.i, test.t);
		EXPECT_EQ(colour.r, test.expected.r) << "entry " << test.i << " t " << test.t;
		EXPECT_EQ(colour.g, test.expected.g) << "entry " << test.i << " t " << test.t;
		EXPECT_EQ(colour.b, test.expected.b) << "entry " << test.i << " t " << test.t;
	}
}

// No channel of the cycling range is ever fully dark or past 63, whatever
// the phase: from the start of the day to the game-over rate at midnight.
TEST(EffectsRainbowColour, EveryComponentStaysWithin1To63) {
	for (int step = 0; step <= 4000; step++) {
		const float t = static_cast<float>(step * 1943.7);  // up to about 86400 x 90
		for (int16_t i = 1; i <= 255; i++) {
			const Rgb16 c = RainbowColour(i, t);
			ASSERT_TRUE(c.r >= 1 && c.r <= 63 && c.g >= 1 && c.g <= 63 && c.b >= 1 && c.b <= 63)
			    << "entry " << i << " t " << t << ": " << c.r << "," << c.g << "," << c.b;
		}
	}
}

void ExpectPaletteAt(float t, const char* what) {
	for (int16_t i = 1; i <= 255; i++) {
		const Rgb16 want = RainbowColour(i, t);
		const DacEntry got = DacAt(i);
		ASSERT_TRUE(got.r == want.r && got.g == want.g && got.b == want.b)
		    << what << ": entry " << i << " is " << int(got.r) << "," << int(got.g) << "," << int(got.b);
	}
}

// t is the clock times Speed, rounded to single precision (near midnight at
// Speed 90 that rounding is to half units).
TEST(EffectsCyclePalette, WritesTheRainbowAtClockTimesSpeed) {
	struct Case {
		double clock;
		int16_t speed;
	};
	const Case cases[] = {{0.0, 10}, {12.3, 10}, {3600.5, 40}, {45000.0, 60}, {86399.94, 90}};
	for (const Case& test : cases) {
		StartTestMachine(test.clock);
		Speed = test.speed;
		CyclePalette();
		const float t = static_cast<float>(static_cast<double>(Clock()) * test.speed);
		ExpectPaletteAt(t, "first call");
		CyclePalette();
		ExpectPaletteAt(t, "same clock and Speed again");
	}
}

TEST(EffectsCyclePalette, NewSpeedShowsAtOnce) {
	StartTestMachine(500.0);
	Speed = 10;
	CyclePalette();
	Speed = 90;
	CyclePalette();
	ExpectPaletteAt(static_cast<float>(static_cast<double>(Clock()) * 90), "Speed 90");
}

TEST(EffectsCyclePalette, EntryZeroIsNeverWritten) {
	StartTestMachine(100.0);
	Speed = 30;
	I_SetDac(0, 7, 8, 9);  // not black, so any write would show
	for (int frame = 0; frame < 200; frame++) {
		CyclePalette();
		WaitFrame();
	}
	const DacEntry zero = DacAt(0);
	EXPECT_EQ(zero.r, 7);
	EXPECT_EQ(zero.g, 8);
	EXPECT_EQ(zero.b, 9);
}

// The phase follows the clock: a later reading gives another palette.
TEST(EffectsCyclePalette, PhaseMovesWithTheClock) {
	StartTestMachine(1000.0);
	Speed = 10;
	CyclePalette();
	DacEntry before[256];
	for (int i = 0; i < 256; i++) before[i] = DacAt(i);
	while (I_ClockNow() < 1001.0) WaitFrame();
	CyclePalette();
	int changed = 0;
	for (int i = 1; i < 256; i++)
		changed += before[i].r != DacAt(i).r || before[i].g != DacAt(i).g || before[i].b != DacAt(i).b;
	EXPECT_GT(changed, 0);
	ExpectPaletteAt(static_cast<float>(static_cast<double>(Clock()) * 10), "a second later");
}

}  // namespace
