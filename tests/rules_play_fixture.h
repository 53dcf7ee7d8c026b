// The play loop on a fresh machine, without title or size selection.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>

#include "rules/game_state.h"
#include "rules/play_loop.h"
#include "rules_fixture.h"
#include "test_support.h"

inline constexpr int kBackground = 7;
inline constexpr double kTenOClock = 36000.0;

// Play on a 16 x 24 well from ten in the morning, first piece an L.
class Play : public ::testing::Test {
protected:
	void SetUp() override { Begin(kTenOClock, 16, 24); }

	void Begin(double clock, int16_t width, int16_t height) {
		StartTestMachine(clock);
		StartEmptyWell(width, height);
		FillBox(0, 0, 319, 199, kBackground);
		StartPlay();
	}

	// The first frame makes the first gravity step, so the tests of keys start
	// after it, with the L at row 1 and a second to go before the next step.
	void PastFirstFrame() {
		ASSERT_EQ(PlayFrame(), 0);
		ASSERT_EQ(CurY, 1);
	}

	void Frames(int n) {
		for (int i = 0; i < n; i++) ASSERT_EQ(PlayFrame(), 0);
	}

	static int SettledCount() {
		int count = 0;
		for (int x = 0; x < WellW; x++)
			for (int y = 0; y < WellH; y++) count += Well(x, y) != 0;
		return count;
	}
};

