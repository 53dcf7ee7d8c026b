// The replay viewer's keys and what they ask, its speeds and its bar; and,
// on the headless machine, a seek that lands on the exact frame.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "i_digest.h"
#include "i_record.h"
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
	// The page's speed control chooses one by its place, kept within the list.
	const struct {
		int chosen;
		double pace;
	} chosen[] = {{5, 8}, {0, 0.25}, {kFastestSpeed, 0}, {99, 0}, {-3, 0.25}, {kNormalSpeed, 1}};
	for (const auto& c : chosen) {
		I_ViewerSetSpeed(c.chosen, kNow);
		EXPECT_EQ(I_ViewerPace(), c.pace) << c.chosen;
	}
	int speed = 0;
	ASSERT_TRUE(I_ViewerSpeedNamed("1/2", &speed));
	EXPECT_STREQ(I_ViewerSpeedName(speed), "1/2");
	ASSERT_TRUE(I_ViewerSpeedNamed("max", &speed));
	EXPECT_EQ(speed, kFastestSpeed);
	EXPECT_FALSE(I_ViewerSpeedNamed("3", &speed));
}

// Once the run ended by itself, the frame it ended on is the last: only a
// seek back does anything, and nothing plays on.
TEST_F(Viewer, AtTheEndOnlyASeekBackGoes) {
	I_ViewerEnded(3400);
	EXPECT_TRUE(I_ViewerPaused());
	EXPECT_EQ(I_ViewerLastFrame(), 3400);
	for (const KeyCode key : {Ext(Scan::Right), Ext(Scan::End), Char('L'), Char('.')})
		EXPECT_EQ(Key(key, 3400).frame, 3400) << key.ch << " " << key.scan;
	EXPECT_EQ(Key(Char(','), 3400).frame, 3399);
	EXPECT_EQ(Key(Char('j'), 3400).frame, 3400 - 350);
	EXPECT_EQ(Key(Char('T'), 3400).ask, ViewerAsk::kNothing);
	Key(Char(' '), 3400);
	EXPECT_TRUE(I_ViewerPaused()) << "the pause key plays nothing on from the end";
	I_StartViewer({}, 35, 3500);
	EXPECT_EQ(I_ViewerLastFrame(), 3499) << "a run begun again knows only the end line";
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

// ---- Watching on the machine, through a display of the test's own ---------

// What the test's display was shown, and what its polls give.
struct TestDisplay {
	std::function<void(VideoEvents*)> poll;  // fills each poll's events
	std::vector<PortView::Watch> shown;      // the watching, at each picture shown
	std::vector<uint64_t> digests;           // each picture shown, but during a seek
} testDisplay;

// A window that shows nothing and waits for nothing, whose picture goes with
// the program.
const VideoBackend kTestDisplay{
    [](const VideoConfig&, std::string*) { return true; },
    [] {},
    [](const uint8_t* pixels, const DacEntry* palette, const PortView& view) {
	    testDisplay.shown.push_back(view.watch);
	    testDisplay.digests.push_back(view.watch.going ? 0 : I_PictureDigest(pixels, palette));
    },
    [](VideoEvents* events) {
	    if (testDisplay.poll) testDisplay.poll(events);
    },
    [] { return false; },
    [](SteadyClock::time_point) {},
    [](const std::string&) {},
    SteadyClock::duration::zero(),
    nullptr,
    false,
    nullptr};

// Watches a script from start as the program does, polls answered by poll:
// a seek back starts the run again. The exit status.
int Watch(const std::string& script, const ViewerStart& start, std::function<void(VideoEvents*)> poll,
          std::vector<FrameSink> sinks = {}) {
	testDisplay = TestDisplay{std::move(poll), {}, {}};
	MachineConfig config = ScriptedConfig(script);
	config.headless = false;
	config.display = &kTestDisplay;
	config.viewer = start;
	StartTestMachine(config, std::move(sinks), false);
	for (;;) try {
			MainSequence();
		} catch (const ProgramEnd& end) {
			I_StopMachine();
			return end.status;
		} catch (const RunAgain& again) {
			I_RunAgain(again.start);
		}
}

// The last picture shown, while no seek went on.
PortView::Watch LastShown() {
	for (size_t i = testDisplay.shown.size(); i-- > 0;)
		if (!testDisplay.shown[i].going) return testDisplay.shown[i];
	return {};
}

std::string LongScript() {
	const std::string path = TempDir("viewer_long") + "/long.txt";
	std::ofstream(path) << "clock 41000.5\nfps 35\n100 Enter\nend 40000\n";
	return path;
}

// Keys typed during a seek act at once: a digit sends it elsewhere, Space
// makes it land paused.
TEST(WatchingSeek, KeysTypedDuringItActAtOnce) {
	bool typed = false;
	const int status = Watch(LongScript(), {39000, false, kNormalSpeed}, [&](VideoEvents* events) {
		if (I_ViewerTarget() && !typed) {
			typed = true;
			events->keys = {KeyCode{'9', 0}, KeyCode{' ', 0}};  // nine tenths of the way: 36000
		} else if (typed && I_ViewerPaused() && !I_ViewerTarget()) {
			events->quit = true;
		}
	});
	EXPECT_EQ(status, 0);
	ASSERT_TRUE(typed) << "no poll came during the seek";
	EXPECT_EQ(LastShown(), (PortView::Watch{true, 36000, 40000, 0, true, kNormalSpeed}));
	for (const PortView::Watch& watch : testDisplay.shown) EXPECT_LE(watch.frame, 36000);
}

// T typed during a seek takes the game over where the seek lands; the keys
// typed after it are the player's there.
TEST(WatchingSeek, ATakeOverTypedDuringItWaitsForItsFrame) {
	const std::string recording = TempDir("viewer_take_over") + "/rec.txt";
	bool typed = false;
	const int status = Watch(
	    LongScript(), {30000, false, kNormalSpeed},
	    [&](VideoEvents* events) {
		    if (!I_ViewerTarget() || typed) return;
		    typed = true;
		    events->keys = {KeyCode{'t', 0}, KeyCode{'x', 0}};  // "GAME OVER" waits for a key there
	    },
	    {I_RecordingSink(recording)});
	EXPECT_EQ(status, 0);
	ASSERT_TRUE(typed) << "no poll came during the seek";
	EXPECT_EQ(ReadFileText(recording), "clock 41000.5\nfps 35\n100 Enter\n30000 x\nend 30001\n");
}

// End then Space: the run ends by itself, and the viewer stays on its last
// frame, paused, with the very picture of that frame, until the player
// quits; the recording ends where the run did. Or goes back from there: the
// run begins again, once, and every sink with it.
TEST(WatchingTheEnd, EndThenSpaceStaysOnTheLastFrameUntilQuitOrGoneBack) {
	const std::string golden = GoldenPath("size1.txt");  // its game ends in frame 2944's work
	const std::string dir = TempDir("viewer_end");
	ASSERT_EQ(RunProgram({"--headless", "--no-config", "--script", golden, "--frame-digests", dir + "/plain.txt"}), 0);
	const std::string plain = ReadFileText(dir + "/plain.txt");
	const size_t at = plain.find("\n2944 ") + 6;
	const uint64_t frame2944 = std::stoull(plain.substr(at, 16), nullptr, 16);
	static std::vector<bool> begins;
	for (const bool goBack : {false, true}) {
		SCOPED_TRACE(goBack ? "gone back" : "quit");
		begins.clear();
		int step = 0, held = 0;
		const FrameSink witness{.begin = [](const RunStart& run, std::string*) { return begins.push_back(run.again), true; }};
		const int status = Watch(
		    golden, {},
		    [&](VideoEvents* events) {
			    const bool still = I_ViewerPaused() && !I_ViewerTarget();
			    if (step == 0) events->keys = {KeyCode{0, Scan::End}};
			    if (step == 1 && still) events->keys = {KeyCode{' ', 0}};
			    if (step == 2 && still && ++held == 3) events->keys = {KeyCode{',', 0}};
			    if (step == 2 && still && held == (goBack ? 4 : 3)) events->quit = true;
			    if (step < 2 && !events->keys.empty()) step++;
		    },
		    {I_RecordingSink(dir + "/rec.txt"), witness});
		EXPECT_EQ(status, 0);
		EXPECT_EQ(held, goBack ? 4 : 3) << "the end was not held";
		const int64_t last = goBack ? 2943 : 2944;
		EXPECT_EQ(LastShown(), (PortView::Watch{true, last, 2945, 0, true, kNormalSpeed}));
		if (!goBack) {
			EXPECT_EQ(testDisplay.digests.back(), frame2944) << "the picture held is not the last frame's";
		}
		EXPECT_EQ(begins, (goBack ? std::vector<bool>{false, true} : std::vector<bool>{false}));
		const std::string recording = ReadFileText(dir + "/rec.txt");
		const std::string endLine = goBack ? "2784 Space\nend 2943\n" : "2944 Enter\nend 2945\n";
		EXPECT_EQ(recording.substr(recording.size() - endLine.size()), endLine) << "the recording's end";
	}
}

// A seek past the recording's last frame opens there, and says so: at the
// start when the script's end line tells, at the end when it does not.
TEST(WatchingTheEnd, ASeekPastTheLastFrameStopsThereAndSaysSo) {
	const std::string golden = GoldenPath("size1.txt");
	std::string text = ReadFileText(golden);
	const std::string endless = TempDir("viewer_past") + "/endless.txt";
	std::ofstream(endless) << text.substr(0, text.rfind("end "));
	for (const std::string& script : {golden, endless}) {
		SCOPED_TRACE(script);
		testing::internal::CaptureStderr();
		const int status = Watch(script, {5000, false, kNormalSpeed}, [](VideoEvents* events) {
			events->quit = I_ViewerPaused() && !I_ViewerTarget();
		});
		const std::string said = testing::internal::GetCapturedStderr();
		EXPECT_EQ(status, 0);
		EXPECT_EQ(said, "braxomel: frame 5000 is past the recording's last frame, 2944: watching from there\n");
		EXPECT_EQ(LastShown().frame, 2944);
		EXPECT_TRUE(LastShown().paused);
	}
}

}  // namespace
