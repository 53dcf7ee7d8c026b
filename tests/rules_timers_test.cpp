#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "i_digest.h"
#include "rules/game_state.h"
#include "main_sequence.h"
#include "rules/play_loop.h"
#include "rules_play_fixture.h"
#include "test_support.h"

namespace {

class EffectTimers : public Play {};

struct Switch {
	bool on;
	double clock;
};

// The effects' switches over a stretch of play, with the clock reading of
// the frame in which each happened.
void RecordSwitches(int frames, std::vector<Switch>* scroll, std::vector<Switch>* wobble) {
	bool scrollOn = ScrollOn, wobbleOn = WobbleOn;
	for (int i = 0; i < frames; i++) {
		const double clock = Clock();
		ASSERT_EQ(PlayFrame(), 0);
		if (ScrollOn != scrollOn) scroll->push_back({ScrollOn, clock});
		if (WobbleOn != wobbleOn) wobble->push_back({WobbleOn, clock});
		scrollOn = ScrollOn;
		wobbleOn = WobbleOn;
	}
}

// Each switch in the first frame at or past its whole-second deadline.
void ExpectSwitches(const std::vector<Switch>& seen, const std::vector<Switch>& expected) {
	ASSERT_EQ(seen.size(), expected.size());
	for (size_t i = 0; i < seen.size(); i++) {
		SCOPED_TRACE("switch " + std::to_string(i));
		EXPECT_EQ(seen[i].on, expected[i].on);
		EXPECT_GE(seen[i].clock, expected[i].clock);
		EXPECT_LT(seen[i].clock, expected[i].clock + 0.06);
	}
}

}  // namespace

TEST_F(EffectTimers, TimersSwitchScrollAndWobbleOnAndOff) {
	Begin(kTenOClock, 16, 32);
	std::vector<Switch> scroll, wobble;
	RecordSwitches(35 * 35, &scroll, &wobble);
	// Scroll: on 5 s in, then 12 s on and 15 s off; wobble: on 8 s in, then
	// 2 s on and 5 s off.
	ExpectSwitches(scroll, {{true, 36005}, {false, 36017}, {true, 36032}});
	ExpectSwitches(wobble, {{true, 36008}, {false, 36010}, {true, 36015}, {false, 36017},
	                        {true, 36022}, {false, 36024}, {true, 36029}, {false, 36031}});
}

TEST_F(EffectTimers, ScrollKeyDuringARestRunsUntilTheRestsDeadline) {
	Frames(35);
	TypeKeys({"S"});
	ASSERT_EQ(PlayFrame(), 0);
	EXPECT_TRUE(ScrollOn);
	EXPECT_EQ(ScrollPos, 0) << "this frame's offset was computed before the key";
	ASSERT_EQ(PlayFrame(), 0);
	EXPECT_EQ(ScrollPos, 1);
	EXPECT_EQ(ScrollDue, 36005) << "keys leave the deadlines alone";

	std::vector<Switch> scroll, wobble;
	RecordSwitches(35 * 20, &scroll, &wobble);
	ExpectSwitches(scroll, {{false, 36005}, {true, 36020}});
}

TEST_F(EffectTimers, GravityAndTimersCarryOnPastMidnight) {
	Begin(86395.0, 16, 32);
	EXPECT_EQ(WobbleDue, 86403);
	EXPECT_EQ(ScrollDue, 86400);
	std::vector<Switch> scroll, wobble;
	std::vector<double> steps;
	int16_t row = CurY;
	for (int i = 0; i < 35 * 12; i++) {
		const int16_t piece = CurPiece;
		const double clock = Clock();
		RecordSwitches(1, &scroll, &wobble);
		// A step moves the piece down or settles it and brings the next one.
		if (CurY != row || CurPiece != piece) steps.push_back(clock);
		row = CurY;
	}
	ASSERT_GE(steps.size(), 10u);
	EXPECT_LT(steps.back(), 10.0) << "still falling the next day";
	for (size_t i = 1; i < steps.size(); i++) {
		const double gap = std::fmod(steps[i] - steps[i - 1] + 86400.0, 86400.0);
		EXPECT_LT(gap, 1.1) << "no stall at " << steps[i - 1];
	}
	ExpectSwitches(scroll, {{true, 0}});
	ExpectSwitches(wobble, {{true, 3}, {false, 5}});
	EXPECT_EQ(ScrollDue, 12);
	EXPECT_EQ(WobbleDue, 10);
}

// A program that starts again in the same process (as the page does for
// "Play again") must be the program that has just started: after one game,
// the same script shows, frame by frame, the pictures of a fresh process. A
// variable the reset forgets carries the first game into the second.
TEST(GameState, AResetMachinePlaysAsAFreshProcess) {
	const std::string dir = TempDir("reset_as_fresh");
	const auto play = [](const std::string& script, const std::optional<std::string>& digests) {
		std::vector<FrameSink> sinks;
		if (digests) sinks.push_back(I_DigestSink(*digests));
		StartTestMachine(ScriptedConfig(script), sinks, false);
		EXPECT_EQ(RunUntilEnd(MainSequence), 0);
	};
	play(GoldenPath("size4.txt"), std::nullopt);  // another size, wobble and scroll on the way
	play(GoldenPath("size0.txt"), dir + "/again.txt");
	ASSERT_EQ(RunProgram({"--headless", "--no-config", "--script", GoldenPath("size0.txt"), "--frame-digests",
	                      dir + "/fresh.txt"}),
	          0);
	const std::string again = ReadFileText(dir + "/again.txt"), fresh = ReadFileText(dir + "/fresh.txt");
	ASSERT_FALSE(fresh.empty());
	EXPECT_TRUE(again == fresh) << "the first game is still in the second";
}
