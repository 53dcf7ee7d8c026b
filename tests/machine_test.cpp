// The stand-in PC: clock, keyboard buffer, random generator, colour table.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "i_clock.h"
#include "i_keyboard.h"
#include "i_random.h"
#include "i_video.h"
#include "test_support.h"

struct ClockCase {
	double start;
	int fps;
	int64_t frame;
	double expected;
};

TEST(Clock, FollowsFramesInTimerTicksAndHundredths) {
	const ClockCase cases[] = {
	    {0.0, 35, 0, 0.0},
	    {0.0, 35, 1, 0.0},         // 0.029 s: still inside the first tick
	    {0.0, 35, 2, 0.05},        // one tick is 0.0549 s, reported as 0.05
	    {0.0, 35, 35, 0.98},       // 18 ticks after one second
	    {0.0, 1, 10, 9.99},        // 182 ticks = 9.9962 s
	    {12.3, 35, 0, 12.24},      // down to the last whole tick
	    {86399.9, 35, 0, 86399.85},
	    {86399.9, 35, 35, 0.87},   // back to 0 at midnight, 0.9 s into the new day
	    {86399.99, 35, 0, 86399.96},  // the day's last tick
	};
	for (const ClockCase& c : cases) {
		I_SetClockStart(c.start);
		I_SetFramesPerSecond(c.fps);
		EXPECT_NEAR(I_ClockAtFrame(c.frame), c.expected, 1e-9)
		    << "start " << c.start << " fps " << c.fps << " frame " << c.frame;
	}
}

TEST(Clock, NeverRunsBackwardWithinADay) {
	I_SetClockStart(1000.0);
	I_SetFramesPerSecond(35);
	double previous = I_ClockAtFrame(0);
	std::set<double> readings;
	for (int64_t f = 1; f <= 35 * 60; f++) {
		const double now = I_ClockAtFrame(f);
		ASSERT_GE(now, previous);
		readings.insert(now);
		previous = now;
	}
	// About 18.2 readings a second over a minute.
	EXPECT_NEAR(static_cast<double>(readings.size()), 60 * 18.2065, 2.0);
}

TEST(Keyboard, HoldsFifteenKeysAndDropsTheRest) {
	StartTestMachine();
	for (int i = 0; i < 20; i++) I_PushKey(KeyCode{static_cast<uint8_t>('a' + i), 0});
	EXPECT_EQ(I_KeysWaiting(), kKeyQueueSize);
	KeyCode key{};
	for (int i = 0; i < kKeyQueueSize; i++) {
		ASSERT_TRUE(I_PopKey(&key));
		EXPECT_EQ(key.ch, 'a' + i);  // oldest first; the five late ones were dropped
	}
	EXPECT_FALSE(I_PopKey(&key));
	// The ring keeps working after wrapping around.
	EXPECT_TRUE(I_PushKey(KeyCode{'z', 0}));
	ASSERT_TRUE(I_PopKey(&key));
	EXPECT_EQ(key.ch, 'z');
}

TEST(Random, FixedStartMultiplesOfTwoToTheMinus24) {
	I_ResetRandom();
	std::vector<float> first;
	for (int i = 0; i < 1000; i++) {
		const float r = I_Random();
		ASSERT_GE(r, 0.0f);
		ASSERT_LT(r, 1.0f);
		const double scaled = static_cast<double>(r) * 16777216.0;
		ASSERT_EQ(scaled, std::floor(scaled));
		first.push_back(r);
	}
	I_ResetRandom();
	for (int i = 0; i < 1000; i++) ASSERT_EQ(I_Random(), first[i]);
}

TEST(Random, SeedsGiveTheirOwnSequences) {
	auto sequence = [](double seed) {
		I_SeedRandom(seed);
		std::vector<float> values;
		for (int i = 0; i < 8; i++) values.push_back(I_Random());
		return values;
	};
	EXPECT_EQ(sequence(45296.12), sequence(45296.12));
	EXPECT_NE(sequence(45296.12), sequence(45296.17));
	EXPECT_NE(sequence(0.0), sequence(-0.0));
	I_ResetRandom();
	const float fixedFirst = I_Random();
	EXPECT_NE(sequence(0.0)[0], fixedFirst);
}

struct PaletteCase {
	int index;
	DacEntry colour;
};

TEST(DefaultPalette, HasTheStandardStructure) {
	DacEntry table[256];
	I_DefaultPalette(table);
	const PaletteCase cases[] = {
	    {0, {0, 0, 0}},     {1, {0, 0, 42}},    {6, {42, 21, 0}},   {7, {42, 42, 42}},
	    {8, {21, 21, 21}},  {14, {63, 63, 21}}, {15, {63, 63, 63}}, {16, {0, 0, 0}},
	    {24, {28, 28, 28}}, {31, {63, 63, 63}}, {32, {0, 0, 63}},   {36, {63, 0, 63}},
	    {40, {63, 0, 0}},   {44, {63, 63, 0}},  {48, {0, 63, 0}},   {52, {0, 63, 63}},
	    {55, {0, 16, 63}},  {56, {31, 31, 63}}, {104, {0, 0, 28}},  {176, {0, 0, 16}},
	    {247, {11, 12, 16}}, {248, {0, 0, 0}},  {255, {0, 0, 0}},
	};
	for (const PaletteCase& c : cases) {
		EXPECT_EQ(table[c.index].r, c.colour.r) << c.index;
		EXPECT_EQ(table[c.index].g, c.colour.g) << c.index;
		EXPECT_EQ(table[c.index].b, c.colour.b) << c.index;
	}
	for (const DacEntry& e : table) {
		EXPECT_LE(e.r, 63);
		EXPECT_LE(e.g, 63);
		EXPECT_LE(e.b, 63);
	}
}

TEST(VideoChanges, OnlyRealChangesCount) {
	StartTestMachine();
	I_TakeVideoChanged();
	const DacEntry e = I_GetDac(5);
	I_SetDac(5, e.r, e.g, e.b);
	EXPECT_FALSE(I_TakeVideoChanged());  // the same colour again shows nothing new
	I_SetDac(5, e.r ^ 1, e.g, e.b);
	EXPECT_TRUE(I_TakeVideoChanged());
	EXPECT_FALSE(I_TakeVideoChanged());
}

// The colour table holds six bits a component, as the VGA's did: what is
// written keeps its low six bits, so every entry widens as 0 to 63 does (a
// value past 63 would widen to another colour: 80 to 69, not 16's 65).
TEST(ColourTable, KeepsTheLowSixBitsOfEachComponent) {
	StartTestMachine();
	const struct {
		int written;
		uint8_t kept;
	} cases[] = {{0, 0}, {63, 63}, {64, 0}, {64 + 5, 5}, {80, 16}, {255, 63}, {-1, 63}};
	for (const auto& c : cases) {
		I_SetDac(9, c.written, c.written, c.written);
		EXPECT_EQ(I_GetDac(9), (DacEntry{c.kept, c.kept, c.kept})) << c.written;
	}
}
