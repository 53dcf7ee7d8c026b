// The game-over sequence: the fade, the cycling letters on black, and the
// fresh key that ends the program.
#include <gtest/gtest.h>

#include <optional>

#include <cstring>
#include <ostream>
#include <set>
#include <vector>

#include "effects/flash_fade.h"
#include "effects/palette_cycle.h"
#include "i_clock.h"
#include "i_font.h"
#include "i_keyboard.h"
#include "i_script.h"
#include "i_system.h"
#include "i_video.h"
#include "rules/game_state.h"
#include "screens/game_over.h"
#include "test_support.h"

namespace {

constexpr double kStartClock = 1000.0;

MachineConfig Config(const std::vector<ScriptKey>& keys, std::optional<int64_t> maxFrames) {
	MachineConfig cfg;
	cfg.headless = true;
	cfg.startClock = kStartClock;
	cfg.script.emplace().keys = keys;
	cfg.maxFrames = maxFrames;
	return cfg;
}

// The frame boundaries the fade passes through on its own.
int64_t FadeFrames() {
	StartTestMachine(Config({}, std::nullopt));
	FadeOut();
	return I_FrameCount();
}

// A play screen in colours other than black, and a rate play left behind.
void StartGameOver(const std::vector<ScriptKey>& keys, int64_t maxFrames) {
	StartTestMachine(Config(keys, maxFrames));
	for (int i = 0; i < kScreenW * kScreenH; i++) I_Screen()[i] = uint8_t(1 + i % 255);
	I_MarkScreenChanged();
	Speed = 40;
}

int GameOverStatus() { return RunUntilEnd([] { GameOver(); }); }

}  // namespace

TEST(GameOver, KeysWaitingBeforeItAreThrownAway) {
	const int64_t fade = FadeFrames();
	StartGameOver({}, fade + 10);
	ASSERT_TRUE(I_PushKey({'a', 0}));
	ASSERT_TRUE(I_PushKey({0, Scan::Left}));
	EXPECT_EQ(GameOverStatus(), 3);  // still waiting when the frame limit came
	EXPECT_EQ(I_KeysWaiting(), 0);
}

TEST(GameOver, AKeyTypedDuringTheFadeDoesNotEndIt) {
	const int64_t fade = FadeFrames();
	ASSERT_GT(fade, 1) << "the fade should take frames";
	for (const int64_t frame : std::set<int64_t>{1, fade / 2, fade}) {
		StartGameOver({{frame, {'q', 0}}}, fade + 10);
		EXPECT_EQ(GameOverStatus(), 3) << "key at frame " << frame << " of a " << fade << "-frame fade";
		EXPECT_EQ(I_KeysWaiting(), 0);
	}
}

TEST(GameOver, ShowsTheLettersInColour128OnBlackWhileItWaits) {
	const int64_t maxFrames = FadeFrames() + 5;
	StartGameOver({}, maxFrames);
	ASSERT_EQ(GameOverStatus(), 3);
	EXPECT_EQ(Speed, 90);
	EXPECT_EQ(DrawingColour(), 128);

	// Row 13, columns 16 to 24: x 120 .. 191, y 96 .. 103.
	std::vector<uint8_t> expected(kScreenW * kScreenH, 0);
	const char* text = "GAME OVER";
	for (int i = 0; i < 9; i++) {
		const uint8_t* glyph = I_Glyph(static_cast<uint8_t>(text[i]));
		for (int gy = 0; gy < 8; gy++)
			for (int gx = 0; gx < 8; gx++)
				if (glyph[gy] & (0x80 >> gx)) expected[(96 + gy) * kScreenW + 120 + 8 * i + gx] = 128;
	}
	int mismatches = 0;
	for (int i = 0; i < kScreenW * kScreenH; i++)
		if (I_Screen()[i] != expected[i] && ++mismatches <= 5)
			ADD_FAILURE() << "pixel (" << i % kScreenW << ", " << i / kScreenW << ") is "
			              << int(I_Screen()[i]) << ", expected " << int(expected[i]);
	EXPECT_EQ(mismatches, 0);

	// Black stays black; the rest is the rainbow at rate 90, last cycled in
	// the pass before the boundary that stopped the wait.
	const DacEntry black = DacAt(0);
	EXPECT_EQ(black.r + black.g + black.b, 0);
	const float clock = static_cast<float>(I_ClockAtFrame(maxFrames - 1));
	const float t = static_cast<float>(static_cast<double>(clock) * 90.0);
	for (int i = 1; i <= 255; i++) {
		const Rgb16 c = RainbowColour(static_cast<int16_t>(i), t);
		const DacEntry e = DacAt(i);
		ASSERT_EQ(e.r, c.r & 63) << "entry " << i;
		ASSERT_EQ(e.g, c.g & 63) << "entry " << i;
		ASSERT_EQ(e.b, c.b & 63) << "entry " << i;
	}
}

// Keys are shown by name in the test list.
static void PrintTo(const KeyCode& key, std::ostream* os) { *os << I_KeyName(key); }

class GameOverKey : public ::testing::TestWithParam<KeyCode> {};

TEST_P(GameOverKey, AnyFreshKeyEndsTheProgramAtOnce) {
	const int64_t fade = FadeFrames();
	const int64_t keyFrame = fade + 3;
	StartGameOver({{keyFrame, GetParam()}}, keyFrame + 20);
	EXPECT_EQ(GameOverStatus(), 0);
	EXPECT_EQ(Speed, 90);
	// Read in the pass right after the boundary it came in at.
	EXPECT_EQ(I_FrameCount(), keyFrame);
	EXPECT_EQ(I_KeysWaiting(), 0);  // an extended key is taken whole
	EXPECT_FALSE(I_InGraphicsMode());
}

INSTANTIATE_TEST_SUITE_P(GameOverKeys, GameOverKey,
                         ::testing::Values(KeyCode{'a', 0}, KeyCode{'Z', 0}, KeyCode{13, 0},
                                           KeyCode{27, 0}, KeyCode{' ', 0}, KeyCode{0, Scan::Left},
                                           KeyCode{0, Scan::Right}, KeyCode{0, Scan::Up},
                                           KeyCode{0, Scan::F1}));
