// The replay viewer's keys and what they ask, its speeds and its bar; and,
// on the headless machine, a seek that lands on the exact frame.
#include <gtest/gtest.h>

#include <string>

#include "i_shots.h"
#include "i_viewer.h"
#include "main_sequence.h"
#include "test_support.h"

namespace {

const SteadyClock::time_point kNow{};

KeyCode Char(char c) { return {static_cast<uint8_t>(c), 0}; }
KeyCode Ext(uint8_t scan) { return {0, scan}; }

// At 35 frames a second, a recording that ends at frame 3500 (100 s).
class Viewer : public ::testing::Test {
protected:
	void SetUp() override { I_StartViewer({}, 35, 3500); }
	void TearDown() override { I_StopViewer(); }
	ViewerCommand Key(KeyCode key, int64_t frame = 1000) { return I_ViewerKey(key, frame, kNow); }
};

TEST_F(Viewer, KeysAskForTheirFrames) {
	const struct {
		const char* what;
		KeyCode key;
		int64_t frame;  // the frame asked for; 0: nothing asked
	} cases[] = {
	    {"Left: 5 s back", Ext(Scan::Left), 1000 - 175},
	    {"Right: 5 s on", Ext(Scan::Right), 1000 + 175},
	    {"j: 10 s back", Char('j'), 1000 - 350},
	    {"L: 10 s on", Char('L'), 1000 + 350},
	    {"Home: the first frame", Ext(Scan::Home), 1},
	    {"End: the last frame before the end", Ext(Scan::End), 3499},
	    {"0: the start", Char('0'), 1},
	    {"5: half the game", Char('5'), 1750},
	    {"9: nine tenths", Char('9'), 3150},
	    {"a key of the game's, no viewer's", Char('x'), 0},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		I_StartViewer({}, 35, 3500);
		const ViewerCommand command = Key(c.key);
		if (c.frame == 0) {
			EXPECT_EQ(command.ask, ViewerAsk::kNothing);
			continue;
		}
		EXPECT_EQ(command.ask, ViewerAsk::kSeek);
		EXPECT_EQ(command.frame, c.frame);
	}
}

// A seek never leaves the recording: before its first frame, or onto its
// end, which would end the run.
TEST_F(Viewer, SeeksStayWithinTheRecording) {
	EXPECT_EQ(Key(Char('j'), 100).frame, 1);
	EXPECT_EQ(Key(Char('l'), 3400).frame, 3499);
	EXPECT_EQ(Key(Ext(Scan::Right), 3499).frame, 3499);
}

TEST_F(Viewer, StepsOnlyWhilePaused) {
	EXPECT_EQ(Key(Char('.')).ask, ViewerAsk::kNothing);
	EXPECT_EQ(Key(Char(',')).ask, ViewerAsk::kNothing);
	for (const KeyCode pause : {Char(' '), Char('k'), Char('P')}) {
		EXPECT_FALSE(I_ViewerPaused());
		Key(pause);
		EXPECT_TRUE(I_ViewerPaused());
		EXPECT_EQ(Key(Char('.')).frame, 1001);
		EXPECT_EQ(Key(Char(',')).frame, 999);
		I_ViewerPauseKey(kNow);  // the Pause key
	}
	// End pauses where it goes: playing on would end the run at once.
	Key(Ext(Scan::End));
	EXPECT_TRUE(I_ViewerPaused());
}

TEST_F(Viewer, SpeedsStepThroughTheirList) {
	EXPECT_EQ(I_ViewerPace(), 1.0);
	const double faster[] = {2, 4, 8, 16, 0, 0};
	for (const double pace : faster) {
		Key(Char('>'));
		EXPECT_EQ(I_ViewerPace(), pace);
	}
	const double slower[] = {16, 8, 4, 2, 1, 0.5, 0.25, 0.25};
	for (const double pace : slower) {
		Key(Char('<'));
		EXPECT_EQ(I_ViewerPace(), pace);
	}
	int speed = 0;
	ASSERT_TRUE(I_ViewerSpeedNamed("1/2", &speed));
	EXPECT_STREQ(I_ViewerSpeedName(speed), "1/2");
	ASSERT_TRUE(I_ViewerSpeedNamed("max", &speed));
	EXPECT_EQ(speed, kFastestSpeed);
	EXPECT_FALSE(I_ViewerSpeedNamed("3", &speed));
}

TEST_F(Viewer, TakeOverEndsTheWatching) {
	const ViewerCommand command = Key(Char('T'), 1234);
	EXPECT_EQ(command.ask, ViewerAsk::kTakeOver);
	EXPECT_EQ(command.frame, 1234);
}

// The page's position slider asks for an exact frame, kept within the
// recording as the keys' seeks are, and shows the bar as they do.
TEST_F(Viewer, TheSliderAsksForItsExactFrame) {
	const struct {
		int64_t asked, frame;
	} cases[] = {{1234, 1234}, {1, 1}, {0, 1}, {-5, 1}, {3499, 3499}, {3500, 3499}, {99999, 3499}};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.asked);
		const ViewerCommand command = I_ViewerGoTo(c.asked, kNow);
		EXPECT_EQ(command.ask, ViewerAsk::kSeek);
		EXPECT_EQ(command.frame, c.frame);
	}
	EXPECT_FALSE(I_ViewerBar(700, kNow, std::nullopt).text.empty());
	EXPECT_TRUE(I_ViewerBar(700, kNow + std::chrono::seconds(3), std::nullopt).text.empty());
}

// What a display's own controls learn: where, how long, where a seek goes,
// paused or not, how fast; nothing once the player took over.
TEST_F(Viewer, TellsADisplayWhereTheWatchingIs) {
	EXPECT_EQ(I_ViewerWatch(700), (PortView::Watch{true, 700, 3500, 0, false, kNormalSpeed}));
	Key(Char(' '));
	Key(Char('>'));
	I_ViewerSeek(1750);
	EXPECT_EQ(I_ViewerWatch(900), (PortView::Watch{true, 900, 3500, 1750, true, kNormalSpeed + 1}));
	I_ViewerArrived();
	EXPECT_EQ(I_ViewerWatch(1750).going, 0);
	I_StartViewer({}, 35, std::nullopt);
	EXPECT_EQ(I_ViewerWatch(10).end, 0);
	I_StopViewer();
	EXPECT_EQ(I_ViewerWatch(10), PortView::Watch{});
}

// The bar shows while paused, for two seconds after a key, and while a
// seek shows its progress; it says where, how long, how fast and how.
TEST_F(Viewer, TheBarSaysWhereAndHow) {
	EXPECT_TRUE(I_ViewerBar(700, kNow, std::nullopt).text.empty());
	Key(Char('>'));
	EXPECT_EQ(I_ViewerBar(700, kNow, std::nullopt).text, "00:20 / 01:40  2x  playing");
	EXPECT_DOUBLE_EQ(I_ViewerBar(700, kNow, std::nullopt).position, 0.2);
	EXPECT_TRUE(I_ViewerBar(700, kNow + std::chrono::seconds(3), std::nullopt).text.empty());
	I_ViewerPauseKey(kNow);
	EXPECT_EQ(I_ViewerBar(700, kNow + std::chrono::hours(1), std::nullopt).text, "00:20 / 01:40  2x  paused");
	I_ViewerSeek(1750);
	const PortView::Bar seeking = I_ViewerBar(900, kNow, 0.4);
	EXPECT_EQ(seeking.text, "going to 00:50  40%");
	EXPECT_DOUBLE_EQ(seeking.position, 0.4);
}

// On the machine, a seek started at the start goes to its frame unshown
// and shows there the very picture a plain run shows.
TEST(ViewerSeek, LandsOnTheExactPicture) {
	const std::string golden = GoldenPath("size1.txt");
	const std::string dir = TempDir("viewer_seek");
	ASSERT_EQ(RunProgram({"--headless", "--no-config", "--script", golden, "--shot", "1500:" + dir + "/plain.png"}), 0);
	MachineConfig config = ScriptedConfig(golden);
	config.viewer = ViewerStart{1500, false, kNormalSpeed};
	config.maxFrames = 1500;
	StartTestMachine(config, {I_ShotSink({{1500, dir + "/seek.png"}})}, false);
	EXPECT_EQ(RunUntilEnd([] { MainSequence(); }), kExitFrameLimit);
	EXPECT_EQ(ReadFileText(dir + "/seek.png"), ReadFileText(dir + "/plain.png"));
}

}  // namespace
