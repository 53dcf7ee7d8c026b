// The flash into the grey ramp and back, its hold, and the fade to black.
// Each blend pass, each pass of the hold and each fade step ends in a frame
// boundary, so a run stopped by a frame limit shows the palette of one pass.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <random>
#include <set>
#include <vector>

#include "effects/flash_fade.h"
#include "i_clock.h"
#include "i_video.h"
#include "rules/game_state.h"
#include "test_support.h"

namespace {

using PaletteTable = std::array<DacEntry, 256>;

constexpr int kSteps = 20;  // passes toward the ramp: 0 .. 20
constexpr int kBack = 10;   // passes back: 0 .. 10
constexpr int64_t kNoLimit = 100000;  // frames; also stops a hold that never ends

PaletteTable CurrentPalette() {
	PaletteTable table;
	for (int i = 0; i < 256; i++) table[i] = DacAt(i);
	return table;
}

void LoadPalette(const PaletteTable& table) {
	for (int i = 0; i < 256; i++) I_SetDac(i, table[i].r, table[i].g, table[i].b);
}

uint8_t Component(const DacEntry& entry, int k) { return k == 0 ? entry.r : k == 1 ? entry.g : entry.b; }

// Every value 0 .. 63 in every channel, the channels out of step, and entry
// 0 not black so that a write to it would show.
PaletteTable SamplePalette() {
	PaletteTable table;
	for (int i = 0; i < 256; i++)
		table[i] = {static_cast<uint8_t>(i % 64), static_cast<uint8_t>((i * 7 + 3) % 64),
		            static_cast<uint8_t>(63 - i % 64)};
	table[0] = {9, 10, 11};
	return table;
}

PaletteTable RandomPalette(unsigned seed) {
	std::mt19937 gen(seed);
	std::uniform_int_distribution<int> level(0, 63);
	PaletteTable table;
	for (DacEntry& entry : table)
		entry = {static_cast<uint8_t>(level(gen)), static_cast<uint8_t>(level(gen)),
		         static_cast<uint8_t>(level(gen))};
	return table;
}

int RampLevel(int i) { return 63 - std::abs(128 - i) / 2; }

// num / den to the nearest integer, exact halves to the even one.
int RoundHalfEven(int num, int den) {
	const int q = num / den, twiceRem = 2 * (num % den);
	if (twiceRem > den) return q + 1;
	if (twiceRem == den) return q + (q & 1);
	return q;
}

// Runs `routine` on a fresh headless machine from `palette`, ended by the
// frame limit when one is given. Returns the frames that passed.
int64_t RunEffect(void (*routine)(), const PaletteTable& palette, double clock, int fps,
                  int64_t stopAt = kNoLimit) {
	MachineConfig config;
	config.headless = true;
	config.startClock = clock;
	config.fps = fps;
	config.maxFrames = stopAt;
	StartTestMachine(config);
	LoadPalette(palette);
	const int status = RunUntilEnd(routine);
	if (stopAt == kNoLimit)
		EXPECT_EQ(status, -1) << "the effect did not return";
	else
		EXPECT_EQ(status, 3) << "the effect ended before frame " << stopAt;
	return I_FrameCount();
}

// ---- Flash ----

// The hold starts after the 21 passes toward the ramp: at 35 fps, 0.6 s in.
constexpr double kNoHoldClock = 11.70;  // the hold starts at 12.24: start value 12
constexpr int kFps = 35;

// The palette at frame f of a flash from `saved` whose hold took `hold` passes.
PaletteTable ExpectedFlashFrame(const PaletteTable& saved, int64_t f, int64_t hold) {
	PaletteTable want = saved;
	for (int i = 1; i < 256; i++) {
		const int ramp = RampLevel(i);
		uint8_t c[3];
		for (int k = 0; k < 3; k++) {
			const int s = Component(saved[i], k);
			if (f <= kSteps + 1) {
				const int j = static_cast<int>(f - 1);
				c[k] = static_cast<uint8_t>(RoundHalfEven(ramp * j + s * (kSteps - j), kSteps));
			} else if (f <= kSteps + 1 + hold) {
				c[k] = static_cast<uint8_t>(ramp);
			} else {
				const int j = static_cast<int>(f - kSteps - 2 - hold);
				c[k] = static_cast<uint8_t>(RoundHalfEven(ramp * (kBack - j) + s * j, kBack));
			}
		}
		want[i] = {c[0], c[1], c[2]};
	}
	return want;
}

TEST(EffectsFlash, RestoresEntries1To255AndLeavesEntry0) {
	for (unsigned seed : {1u, 2u, 3u}) {
		PaletteTable saved = RandomPalette(seed);
		saved[0] = {20, 30, 40};
		RunEffect(FlashPalette, saved, kNoHoldClock, kFps);
		const PaletteTable after = CurrentPalette();
		for (int i = 0; i < 256; i++) {
			EXPECT_EQ(after[i].r, saved[i].r) << "entry " << i;
			EXPECT_EQ(after[i].g, saved[i].g) << "entry " << i;
			EXPECT_EQ(after[i].b, saved[i].b) << "entry " << i;
		}
	}
}

// Stopped after every single pass: each blend is the exact quotient rounded
// halves to even, and entry 0 never changes on the way.
TEST(EffectsFlash, EveryPassIsTheExactBlendRoundedHalvesToEven) {
	for (const PaletteTable& saved : {SamplePalette(), RandomPalette(7)}) {
		const int64_t total = RunEffect(FlashPalette, saved, kNoHoldClock, kFps);
		const int64_t hold = total - (kSteps + 1) - (kBack + 1);
		ASSERT_EQ(hold, 0) << "a hold that is over at its first check takes no frame";
		for (int64_t f = 1; f <= total; f++) {
			RunEffect(FlashPalette, saved, kNoHoldClock, kFps, f);
			const PaletteTable got = CurrentPalette();
			const PaletteTable want = ExpectedFlashFrame(saved, f, hold);
			for (int i = 0; i < 256; i++)
				for (int k = 0; k < 3; k++)
					ASSERT_EQ(Component(got[i], k), Component(want[i], k))
					    << "frame " << f << " entry " << i << " component " << k;
		}
	}
}

TEST(EffectsFlash, HalfwayRoundsHalvesToEven) {
	PaletteTable saved = SamplePalette();
	saved[1].r = 5;  // ramp 0 at entries 1, 2, 254 and 255
	saved[2].r = 7;
	saved[254].r = 3;
	saved[255].r = 9;
	RunEffect(FlashPalette, saved, kNoHoldClock, kFps, 11);  // pass 10
	EXPECT_EQ(DacAt(1).r, 2) << "2.5 goes to 2";
	EXPECT_EQ(DacAt(2).r, 4) << "3.5 goes to 4";
	EXPECT_EQ(DacAt(254).r, 2) << "1.5 goes to 2";
	EXPECT_EQ(DacAt(255).r, 4) << "4.5 goes to 4";
}

TEST(EffectsFlash, LastPassTowardTheRampIsTheRamp) {
	RunEffect(FlashPalette, RandomPalette(11), kNoHoldClock, kFps, kSteps + 1);  // pass 20
	for (int i : {1, 2, 254, 255}) {
		EXPECT_EQ(DacAt(i).r, 0) << "entry " << i;
		EXPECT_EQ(DacAt(i).g, 0) << "entry " << i;
		EXPECT_EQ(DacAt(i).b, 0) << "entry " << i;
	}
	for (int i : {127, 128, 129}) {
		EXPECT_EQ(DacAt(i).r, 63) << "entry " << i;
		EXPECT_EQ(DacAt(i).g, 63) << "entry " << i;
		EXPECT_EQ(DacAt(i).b, 63) << "entry " << i;
	}
	for (int i = 1; i < 256; i++) ASSERT_EQ(DacAt(i).g, RampLevel(i)) << "entry " << i;
}

// The hold waits from the clock rounded to a whole second until more than
// 0.05 s past it, testing before each wait. It starts after the 21 passes,
// at frame 21; the clock moves in ticks of about 0.055 s.
TEST(EffectsFlash, HoldTakesTheFramesUntilTheClockPassesTheRoundedSecond) {
	struct Case {
		double machineClock;
		int fps;
		double readingAtHold;  // the clock at the hold's first check
		int64_t holdFrames;    // frame boundaries taken by the hold
	};
	const Case cases[] = {
	    {11.70, 35, 12.24, 0},     // start value 12, already 0.24 past: no hold
	    {12.45, 35, 13.01, 1},     // 13.01, then 13.07 ends it
	    {12.42, 35, 13.01, 2},     // 13.01 on two frames, then 13.07
	    {12.10, 35, 12.68, 14},    // rounds up to 13: held until 13.07
	    {12.00, 35, 12.57, 17},
	    {12.30, 1000, 12.30, 0},   // a hold that begins at 12.30 s: not held at all
	    {12.70, 1000, 12.68, 352}, // held until the clock passes 13.05, about 0.35 s
	    {13.00, 1000, 13.01, 52},  // within 0.05 of the second: a short hold
	    {9.49, 1000, 9.50, 541},   // exactly half: rounds to even 10, holds
	    {14.49, 1000, 14.50, 0},   // exactly half: rounds to even 14, no hold
	};
	for (const Case& test : cases) {
		const int64_t total = RunEffect(FlashPalette, SamplePalette(), test.machineClock, test.fps);
		ASSERT_DOUBLE_EQ(I_ClockAtFrame(kSteps + 1), test.readingAtHold) << test.machineClock;
		EXPECT_EQ(total, (kSteps + 1) + test.holdFrames + (kBack + 1))
		    << "start " << test.machineClock << " at " << test.fps << " fps";
	}
}

// In the last half second before midnight the start value is 86,400, which
// the clock never reads; the hold ends 0.05 s after the clock falls to 0.
TEST(EffectsFlash, HoldAcrossMidnightEnds) {
	constexpr int fps = 1000;
	const int64_t total = RunEffect(FlashPalette, SamplePalette(), 86399.6, fps);
	ASSERT_LT(total, kNoLimit) << "the hold never ended";
	const int64_t hold = total - (kSteps + 1) - (kBack + 1);
	const int64_t lastCheck = kSteps + 1 + hold;
	EXPECT_GE(I_ClockAtFrame(kSteps + 1), 86399.5);
	EXPECT_GE(I_ClockAtFrame(lastCheck), 0.05);
	EXPECT_LT(I_ClockAtFrame(lastCheck), 0.12);
	EXPECT_GT(hold, 300);
}

// ---- Fade ----

struct FadeFrames {
	int64_t total = 0;
	std::vector<int> stepAtFrame;         // [frame - 1]
	std::vector<PaletteTable> stepShown;  // [step], the palette of that step
};

// Stops a fade of SamplePalette after each frame in turn and reads off the
// step it shows (entry 63 has red 63, which falls by one per step).
FadeFrames WatchFade() {
	FadeFrames seen;
	const PaletteTable saved = SamplePalette();
	seen.total = RunEffect(FadeOut, saved, 1000.0, kFps);
	seen.stepShown.resize(64);
	for (int64_t f = 1; f <= seen.total; f++) {
		RunEffect(FadeOut, saved, 1000.0, kFps, f);
		const int step = 63 - DacAt(63).r;
		seen.stepAtFrame.push_back(step);
		seen.stepShown[step] = CurrentPalette();
	}
	return seen;
}

TEST(EffectsFade, EveryStepIsShownAndFloorsTheScaledComponent) {
	const FadeFrames seen = WatchFade();
	const std::set<int> steps(seen.stepAtFrame.begin(), seen.stepAtFrame.end());
	EXPECT_EQ(steps.size(), 64u) << "some step never reached the screen";
	for (size_t f = 1; f < seen.stepAtFrame.size(); f++)
		EXPECT_LE(seen.stepAtFrame[f - 1], seen.stepAtFrame[f]) << "frame " << f + 1;

	const PaletteTable saved = SamplePalette();
	for (int s = 0; s < 64; s++)
		for (int i = 0; i < 256; i++)
			for (int k = 0; k < 3; k++)
				ASSERT_EQ(Component(seen.stepShown[s][i], k), (63 - s) * Component(saved[i], k) / 63)
				    << "step " << s << " entry " << i << " component " << k;

	struct Case {
		int entry;  // red of SamplePalette entry i is i MOD 64
		int step;
		int red;
	};
	const Case cases[] = {
	    {63, 0, 63}, {63, 1, 62}, {63, 31, 32}, {63, 62, 1}, {63, 63, 0}, {1, 0, 1},   {1, 1, 0},
	    {1, 40, 0},  {32, 0, 32}, {32, 8, 27},  {32, 16, 23}, {32, 24, 19}, {32, 32, 15},
	    {32, 40, 11}, {32, 48, 7}, {32, 56, 3},
	};
	for (const Case& test : cases)
		EXPECT_EQ(seen.stepShown[test.step][test.entry].r, test.red)
		    << "entry " << test.entry << " step " << test.step;
}

// Each step has its frame, and the counted delay (291,456 passes in all)
// adds about a second: some 99 frames at 35 fps. The delay grows with the
// step, so the last steps stay longer on the screen than the first.
TEST(EffectsFade, TakesAboutOneSecondMoreThanItsStepsAndSlowsDown) {
	const FadeFrames seen = WatchFade();
	EXPECT_GE(seen.total, 97);
	EXPECT_LE(seen.total, 100);
	int early = 0, late = 0;
	for (int step : seen.stepAtFrame) {
		early += step < 8;
		late += step >= 56;
	}
	EXPECT_EQ(early, 8) << "one frame for each early step";
	EXPECT_GT(late, 12);
}

TEST(EffectsFade, EndsWithEveryEntryBlackEntry0Included) {
	RunEffect(FadeOut, SamplePalette(), 1000.0, kFps);
	for (int i = 0; i < 256; i++) {
		EXPECT_EQ(DacAt(i).r, 0) << "entry " << i;
		EXPECT_EQ(DacAt(i).g, 0) << "entry " << i;
		EXPECT_EQ(DacAt(i).b, 0) << "entry " << i;
	}
}

}  // namespace
