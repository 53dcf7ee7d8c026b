// Gamepads as keys: the mapper from pad events to the game's keys, its
// dead zone and its repeat counted in frames.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "i_gamepad.h"
#include "i_keyboard.h"
#include "i_script.h"

static void PrintTo(const KeyCode& key, std::ostream* os) { *os << I_KeyName(key); }

namespace {

constexpr KeyCode kUp{0, Scan::Up}, kDown{0, Scan::Down}, kLeft{0, Scan::Left}, kRight{0, Scan::Right};

std::string Names(const std::vector<KeyCode>& keys) {
	std::string text;
	for (const KeyCode& key : keys) {
		if (!text.empty()) text += ' ';
		text += I_KeyName(key);
	}
	return "[" + text + "]";
}

PadEvent Press(PadControl control, int32_t pad = 1) { return {pad, control, 1}; }
PadEvent Release(PadControl control, int32_t pad = 1) { return {pad, control, 0}; }
PadEvent Stick(PadControl axis, int value, int32_t pad = 1) { return {pad, axis, static_cast<int16_t>(value)}; }

class GamepadMapper : public ::testing::Test {
protected:
	void SetUp() override { Reset(PadRepeat{}, 35); }

	void Reset(const PadRepeat& repeat, int fps) {
		I_ResetPads(repeat, fps);
		frame_ = 0;
	}

	// One frame boundary with these changes: the keys it gives.
	std::vector<KeyCode> Frame(const std::vector<PadEvent>& events = {}) {
		std::vector<KeyCode> keys;
		paused_ = false;
		I_PadFrame(events, &keys, &paused_);
		frame_++;
		return keys;
	}

	// Frames with no change until frame `until`: the frames that gave a key,
	// each of which must be `key` and come alone.
	std::vector<int64_t> KeyFramesUntil(int64_t until, KeyCode key) {
		std::vector<int64_t> frames;
		while (frame_ < until) {
			const std::vector<KeyCode> keys = Frame();
			if (keys.empty()) continue;
			EXPECT_EQ(keys, std::vector<KeyCode>{key}) << "frame " << frame_ << ": " << Names(keys);
			frames.push_back(frame_);
		}
		return frames;
	}

	int64_t frame_ = 0;  // the frames passed; the latest one's number
	bool paused_ = false;
};

TEST_F(GamepadMapper, ButtonsGiveTheirKeysOnceAndNeverRepeat) {
	const std::pair<PadControl, KeyCode> cases[] = {
	    // As falling-block games have them: south turns, east turns back, west
	    // settles, north flashes.
	    {PadControl::South, {'x', 0}},       {PadControl::East, {'z', 0}},
	    {PadControl::West, {' ', 0}},        {PadControl::North, {'f', 0}},
	    {PadControl::Start, {13, 0}},        {PadControl::Back, {27, 0}},
	    {PadControl::LeftShoulder, {'a', 0}}, {PadControl::RightShoulder, {'s', 0}},
	};
	for (const auto& [control, key] : cases) {
		SCOPED_TRACE(I_KeyName(key));
		Reset(PadRepeat{}, 35);
		EXPECT_EQ(Frame({Press(control)}), std::vector<KeyCode>{key});
		EXPECT_FALSE(paused_);
		EXPECT_EQ(KeyFramesUntil(200, key), std::vector<int64_t>{});  // held: no repeat
		EXPECT_EQ(Frame({Release(control)}), std::vector<KeyCode>{});
		EXPECT_EQ(Frame({Press(control), Release(control), Press(control)}), (std::vector<KeyCode>{key, key}));
	}
}

TEST_F(GamepadMapper, GuidePausesAndGivesNoKey) {
	EXPECT_EQ(Frame({Press(PadControl::Guide)}), std::vector<KeyCode>{});
	EXPECT_TRUE(paused_);
	EXPECT_EQ(Frame(), std::vector<KeyCode>{});
	EXPECT_FALSE(paused_);  // a held Guide pauses once
	EXPECT_EQ(Frame({Release(PadControl::Guide)}), std::vector<KeyCode>{});
	EXPECT_FALSE(paused_);
	bool pause = false;
	I_PadPaused({Press(PadControl::Guide)}, &pause);
	EXPECT_TRUE(pause);  // and ends the pause from within it
}

TEST_F(GamepadMapper, DirectionsComeFromTheDpadAndTheStick) {
	const std::pair<PadEvent, KeyCode> cases[] = {
	    {Press(PadControl::Up), kUp},
	    {Press(PadControl::Down), kDown},
	    {Press(PadControl::Left), kLeft},
	    {Press(PadControl::Right), kRight},
	    {Stick(PadControl::StickX, -32768), kLeft},
	    {Stick(PadControl::StickX, 32767), kRight},
	    {Stick(PadControl::StickY, -32768), kUp},
	    {Stick(PadControl::StickY, 32767), kDown},
	};
	for (const auto& [event, key] : cases) {
		SCOPED_TRACE(I_KeyName(key) + " from control " + std::to_string(static_cast<int>(event.control)));
		Reset(PadRepeat{}, 35);
		EXPECT_EQ(Frame({event}), std::vector<KeyCode>{key});
	}
}

// The first press's own frame, then the repeats of the default rule at 35
// frames a second: 0.5 s, then 0.1 s apart (17.5 and 3.5 frames, rounded up).
const std::vector<int64_t> kDefaultRepeats = {1, 19, 22, 26, 29, 33, 36, 40};

TEST_F(GamepadMapper, TheSticksDeadZoneLetsGoOnlyWellInside) {
	// StickX positions one frame each, and the key each gives.
	const std::pair<int, std::optional<KeyCode>> steps[] = {
	    {kStickDeadZone, std::nullopt},        // the edge is still inside
	    {-kStickDeadZone, std::nullopt},
	    {kStickDeadZone + 1, kRight},
	    {kStickLetGo + 1, std::nullopt},       // held still
	    {kStickDeadZone + 1, std::nullopt},    // so no second key
	    {kStickLetGo, std::nullopt},           // let go here
	    {kStickDeadZone + 1, kRight},          // a press again
	    {-32768, kLeft},                       // straight across
	    {-kStickLetGo - 1, std::nullopt},
	    {0, std::nullopt},
	    {-kStickDeadZone - 1, kLeft},
	};
	for (const auto& [value, key] : steps) {
		SCOPED_TRACE("stick at " + std::to_string(value));
		const std::vector<KeyCode> keys = Frame({Stick(PadControl::StickX, value)});
		EXPECT_EQ(keys, key ? std::vector<KeyCode>{*key} : std::vector<KeyCode>{}) << Names(keys);
	}
}

TEST_F(GamepadMapper, AStickRestingAtTheEdgeDoesNotChatter) {
	// Wobbling across the dead zone's edge is one press, held: its repeats
	// come as for a steady hold and no new press restarts them.
	std::vector<int64_t> frames;
	for (int i = 0; i < 40; i++) {
		const int value = kStickDeadZone + (i % 2 ? -1500 : 1500);
		if (!Frame({Stick(PadControl::StickY, value)}).empty()) frames.push_back(frame_);
	}
	EXPECT_EQ(frames, kDefaultRepeats);
}

TEST_F(GamepadMapper, DpadAndStickOnOneDirectionAreOneHold) {
	EXPECT_EQ(Frame({Press(PadControl::Left)}), std::vector<KeyCode>{kLeft});
	std::vector<int64_t> frames{frame_};
	while (frame_ < 40) {
		std::vector<PadEvent> events;
		if (frame_ == 4) events = {Stick(PadControl::StickX, -32768)};
		if (frame_ == 9) events = {Release(PadControl::Left)};  // the stick still holds it
		const std::vector<KeyCode> keys = Frame(events);
		if (!keys.empty()) frames.push_back(frame_);
		ASSERT_LE(keys.size(), 1u) << Names(keys);
	}
	EXPECT_EQ(frames, kDefaultRepeats);
	EXPECT_EQ(Frame({Stick(PadControl::StickX, 0)}), std::vector<KeyCode>{});
	EXPECT_EQ(KeyFramesUntil(200, kLeft), std::vector<int64_t>{});
}

TEST_F(GamepadMapper, OnlyTheDirectionPressedLastRepeats) {
	EXPECT_EQ(Frame({Press(PadControl::Left)}), std::vector<KeyCode>{kLeft});
	KeyFramesUntil(5, kLeft);
	// Right on the stick at frame 6 while the d-pad still holds Left.
	EXPECT_EQ(Frame({Stick(PadControl::StickX, 32767)}), std::vector<KeyCode>{kRight});
	EXPECT_EQ(KeyFramesUntil(30, kRight), (std::vector<int64_t>{24, 27}));
	// Right let go: Left, still held, does not take the repeat back.
	EXPECT_EQ(Frame({Stick(PadControl::StickX, 0)}), std::vector<KeyCode>{});
	EXPECT_EQ(KeyFramesUntil(100, kLeft), std::vector<int64_t>{});
	// Both ways on the d-pad in one frame: both keys, the later one repeats.
	EXPECT_EQ(Frame({Release(PadControl::Left)}), std::vector<KeyCode>{});
	EXPECT_EQ(Frame({Press(PadControl::Right), Press(PadControl::Left)}), (std::vector<KeyCode>{kRight, kLeft}));
	EXPECT_EQ(KeyFramesUntil(125, kLeft), (std::vector<int64_t>{120, 123}));
}

struct RepeatCase {
	int fps, delayMs, rate;
	std::vector<int64_t> frames;  // after the press's frame, the frames that repeat
};

TEST_F(GamepadMapper, RepeatsComeAtTheFramesOfTheRule) {
	const RepeatCase cases[] = {
	    {35, 500, 10, {18, 21, 25, 28, 32, 35, 39, 42}},  // 17.5 frames, then 3.5
	    {30, 500, 10, {15, 18, 21, 24, 27}},              // exact: no rounding may push one late
	    {60, 500, 10, {30, 36, 42, 48}},
	    {70, 500, 10, {35, 42, 49, 56}},
	    {35, 250, 30, {9, 10, 12, 13, 14, 15, 16, 17, 19, 20}},
	    {35, 2000, 1, {70, 105, 140}},
	    {1000, 100, 50, {100, 120, 140, 160}},
	    {10, 500, 50, {5, 6, 7, 8, 9, 10}},  // faster than the frames: one a frame
	    {1, 100, 10, {1, 2, 3, 4}},
	    {35, 0, 10, {1, 4, 7, 11}},          // never in the press's own frame
	    {35, 500, 0, {}},                    // no rate: no repeat
	};
	for (const RepeatCase& c : cases) {
		SCOPED_TRACE(std::to_string(c.fps) + " fps, " + std::to_string(c.delayMs) + " ms, " +
		             std::to_string(c.rate) + "/s");
		Reset(PadRepeat{c.delayMs, c.rate}, c.fps);
		KeyFramesUntil(3, kDown);
		EXPECT_EQ(Frame({Press(PadControl::Down)}), std::vector<KeyCode>{kDown});
		const int64_t pressed = frame_;
		const int64_t until = pressed + (c.frames.empty() ? 500 : c.frames.back());
		std::vector<int64_t> after;
		for (const int64_t f : KeyFramesUntil(until, kDown)) after.push_back(f - pressed);
		EXPECT_EQ(after, c.frames);
	}
}

// The settings of pad_repeats.txt, which the page's touch keys and pads are
// held at in the browser too: a pad's d-pad and the page's touch d-pad
// repeat at its frames.
TEST_F(GamepadMapper, RepeatsOfTheSharedTable) {
	std::ifstream file(BRAXOMEL_SOURCE_DIR "/tests/pad_repeats.txt");
	ASSERT_TRUE(file);
	int rows = 0;
	for (std::string line; std::getline(file, line);) {
		if (line.empty() || line[0] == '#') continue;
		std::istringstream in(line);
		int fps = 0, delayMs = 0, rate = 0;
		std::string bar;
		in >> fps >> delayMs >> rate >> bar;
		std::vector<int64_t> want;
		for (int64_t frame = 0; in >> frame;) want.push_back(frame);
		ASSERT_EQ(bar, "|") << line;
		rows++;
		for (const PadEvent& press : {Press(PadControl::Right), PadEvent{-1, PadControl::Touch, 1, Control::Right}}) {
			SCOPED_TRACE(line + (press.control == PadControl::Touch ? ", a touch key" : ", a pad"));
			Reset(PadRepeat{delayMs, rate}, fps);
			KeyFramesUntil(3, kRight);
			EXPECT_EQ(Frame({press}), std::vector<KeyCode>{kRight});
			const int64_t pressed = frame_;
			std::vector<int64_t> after;
			for (const int64_t f : KeyFramesUntil(pressed + want.back(), kRight)) after.push_back(f - pressed);
			EXPECT_EQ(after, want);
		}
	}
	EXPECT_GE(rows, 2);
}

TEST_F(GamepadMapper, ARemovedPadLetsGoOfEverything) {
	EXPECT_EQ(Frame({Press(PadControl::Left, 1), Stick(PadControl::StickY, 32767, 1), Press(PadControl::East, 1)}),
	          (std::vector<KeyCode>{kLeft, kDown, {'z', 0}}));
	EXPECT_EQ(Frame({Press(PadControl::Right, 2)}), std::vector<KeyCode>{kRight});
	EXPECT_EQ(Frame({{1, PadControl::Removed, 0}}), std::vector<KeyCode>{});
	// Only the other pad's Right repeats, from its press at frame 2.
	EXPECT_EQ(KeyFramesUntil(30, kRight), (std::vector<int64_t>{20, 23, 27, 30}));
	// The removed pad's number starts afresh: its stick was let go.
	EXPECT_EQ(Frame({Stick(PadControl::StickY, 32767, 1)}), std::vector<KeyCode>{kDown});
}

// The settings' pad: bindings decide what a button does; a direction bound
// to a button is held and repeats as the d-pad's.
TEST_F(GamepadMapper, BindingsDecideWhatAButtonDoes) {
	I_ResetPads(PadRepeat{}, 35,
	            {{Control::Settle, "pad:a"}, {Control::Left, "pad:leftshoulder"}, {Control::Pause, "pad:start"}});
	EXPECT_EQ(Frame({Press(PadControl::South)}), (std::vector<KeyCode>{{' ', 0}}));
	EXPECT_EQ(Frame({Press(PadControl::LeftShoulder)}), std::vector<KeyCode>{kLeft});
	EXPECT_EQ(KeyFramesUntil(31, kLeft), (std::vector<int64_t>{20, 23, 27, 30}));
	EXPECT_EQ(Frame({Release(PadControl::LeftShoulder), Press(PadControl::Start)}), std::vector<KeyCode>{});
	EXPECT_TRUE(paused_);
	// Unbound buttons, the d-pad among them, do nothing now; the stick
	// always moves.
	EXPECT_EQ(Frame({Press(PadControl::Left), Press(PadControl::North)}), std::vector<KeyCode>{});
	EXPECT_EQ(Frame({Stick(PadControl::StickX, 32767)}), std::vector<KeyCode>{kRight});
}

// The page's touch screen is a pad whose keys are their controls, as they
// are labelled, whatever the bindings make of a pad's buttons; its
// direction is held and repeats as a pad's.
TEST_F(GamepadMapper, TouchKeysAreTheirControls) {
	I_ResetPads(PadRepeat{}, 35, {{Control::Flash, "pad:dpleft"}});
	const auto touch = [](Control control, bool down) { return PadEvent{-1, PadControl::Touch, down, control}; };
	EXPECT_EQ(Frame({touch(Control::Turn, true), touch(Control::Turn, false), touch(Control::Esc, true)}),
	          (std::vector<KeyCode>{{'x', 0}, {27, 0}}));
	EXPECT_EQ(Frame({touch(Control::Pause, true)}), std::vector<KeyCode>{});
	EXPECT_TRUE(paused_);
	EXPECT_EQ(Frame({touch(Control::Pause, false), touch(Control::Left, true)}), std::vector<KeyCode>{kLeft});
	EXPECT_EQ(KeyFramesUntil(22, kLeft), (std::vector<int64_t>{21}));
	EXPECT_EQ(Frame({touch(Control::Left, false)}), std::vector<KeyCode>{});
	EXPECT_EQ(KeyFramesUntil(60, kLeft), std::vector<int64_t>{});
}

TEST_F(GamepadMapper, PausedChangesAreFollowedWithoutKeysOrTime) {
	EXPECT_EQ(Frame({Press(PadControl::Left)}), std::vector<KeyCode>{kLeft});
	bool pause = false;
	// A long pause: a button pressed and many looks with no change.
	I_PadPaused({Press(PadControl::South), Release(PadControl::South), Press(PadControl::South)}, &pause);
	for (int i = 0; i < 1000; i++) I_PadPaused({}, &pause);
	EXPECT_FALSE(pause);
	// No key from the pause, and Left's repeats still come by the frames.
	EXPECT_EQ(KeyFramesUntil(22, kLeft), (std::vector<int64_t>{19, 22}));
	EXPECT_EQ(Frame({Release(PadControl::South)}), std::vector<KeyCode>{});
	// A direction pressed while paused gives no key afterwards either.
	I_PadPaused({Press(PadControl::Up)}, &pause);
	EXPECT_EQ(Frame(), std::vector<KeyCode>{});
	I_PadPaused({Release(PadControl::Up), Release(PadControl::Left)}, &pause);
	EXPECT_EQ(KeyFramesUntil(100, kLeft), std::vector<int64_t>{});  // let go while paused
}

}  // namespace
