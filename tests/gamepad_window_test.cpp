// Gamepads through SDL's game-controller layer, driven by its virtual
// joysticks in a window on SDL's dummy display: the keys they give, read
// back from the recording.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "i_clock.h"
#include "i_gamepad.h"
#include "i_keyboard.h"
#include "i_port.h"
#include "i_record.h"
#include "i_script.h"
#include "test_support.h"
#include "vid_window.h"

static void PrintTo(const ScriptKey& key, std::ostream* os) { *os << key.frame << " " << I_KeyName(key.key); }

namespace {

constexpr KeyCode kUp{0, Scan::Up}, kDown{0, Scan::Down}, kLeft{0, Scan::Left}, kRight{0, Scan::Right};

// An environment variable for the length of a test, then as it was.
class ScopedEnv {
public:
	ScopedEnv(const char* name, const char* value) : name_(name) {
		if (const char* old = std::getenv(name)) old_ = old;
		setenv(name, value, 1);
	}
	~ScopedEnv() {
		if (old_)
			setenv(name_, old_->c_str(), 1);
		else
			unsetenv(name_);
	}
	ScopedEnv(const ScopedEnv&) = delete;
	ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
	const char* name_;
	std::optional<std::string> old_;
};

// A pad as SDL sees one: every controller button and axis, each button and
// axis numbered as SDL numbers the controller's own (its automatic mapping
// takes them in that order).
SDL_VirtualJoystickDesc PadDescription() {
	SDL_VirtualJoystickDesc desc{};
	desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
	desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
	desc.nbuttons = SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1;
	desc.naxes = SDL_CONTROLLER_AXIS_MAX;
	desc.button_mask = (1u << desc.nbuttons) - 1;
	desc.axis_mask = (1u << desc.naxes) - 1;
	desc.name = "test pad";
	return desc;
}

struct VirtualPad {
	SDL_Joystick* joystick = nullptr;  // the test's own hold on it, to set its state
	SDL_JoystickID id = -1;
};

ScriptKey At(int64_t frame, KeyCode key) { return {frame, key}; }

class GamepadWindow : public ::testing::Test {
protected:
	// A thousand frames a second keeps the paced window quick; the repeat
	// then comes 200 frames after a press and every 40 after that.
	static constexpr int kFps = 1000;
	static constexpr PadRepeat kRepeat{200, 25};

	void TearDown() override {
		ReleaseHandles();
		I_StopMachine();
		if (heldSubsystem_) {
			SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
			if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
		}
	}

	void Start() {
		recording_ = TempDir("gamepad_window") + "/recording.txt";
		MachineConfig config;
		config.headless = false;
		config.display = &VID_Window();
		config.startClock = 0.0;
		config.fps = kFps;
		config.padRepeat = kRepeat;
		StartTestMachine(config, {I_RecordingSink(recording_)}, false);
	}

	// A pad that is there before the machine starts: the test keeps SDL's
	// joysticks going, or the pad would go with them.
	VirtualPad AttachBeforeStart() {
		EXPECT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
		heldSubsystem_ = true;
		return Attach();
	}

	VirtualPad Attach(SDL_VirtualJoystickDesc desc = PadDescription()) {
		const int index = SDL_JoystickAttachVirtualEx(&desc);
		EXPECT_GE(index, 0) << SDL_GetError();
		EXPECT_TRUE(SDL_IsGameController(index));
		VirtualPad pad{SDL_JoystickOpen(index), SDL_JoystickGetDeviceInstanceID(index)};
		EXPECT_NE(pad.joystick, nullptr) << SDL_GetError();
		handles_.push_back(pad.joystick);
		return pad;
	}

	void Unplug(const VirtualPad& pad) {
		for (int i = 0; i < SDL_NumJoysticks(); i++)
			if (SDL_JoystickGetDeviceInstanceID(i) == pad.id) {
				ASSERT_EQ(SDL_JoystickDetachVirtual(i), 0) << SDL_GetError();
				return;
			}
		ADD_FAILURE() << "pad " << pad.id << " is not plugged in";
	}

	static void Button(const VirtualPad& pad, SDL_GameControllerButton button, bool down) {
		ASSERT_EQ(SDL_JoystickSetVirtualButton(pad.joystick, button, down ? 1 : 0), 0) << SDL_GetError();
	}
	static void Axis(const VirtualPad& pad, SDL_GameControllerAxis axis, int value) {
		ASSERT_EQ(SDL_JoystickSetVirtualAxis(pad.joystick, axis, static_cast<Sint16>(value)), 0) << SDL_GetError();
	}

	// Frame boundaries until frame `until`, the keys taken as the game takes them.
	void FramesUntil(int64_t until) {
		while (I_FrameCount() < until) {
			I_FrameBoundary();
			KeyCode key{};
			while (I_PopKey(&key)) taken_.push_back({I_FrameCount(), key});
		}
	}

	// Ends the run after the latest frame: the recording's keys, which must be
	// the ones the game took.
	std::vector<ScriptKey> Finish() {
		ReleaseHandles();
		const int64_t last = I_FrameCount();
		EXPECT_EQ(RunUntilEnd([] { I_Terminate(kExitDone); }), kExitDone);
		return Recorded(last + 1);
	}

	std::vector<ScriptKey> Recorded(int64_t end) {
		Script script;
		std::string error;
		EXPECT_TRUE(I_ParseScript(ReadFileText(recording_), &script, &error)) << error;
		EXPECT_EQ(script.end, end);
		EXPECT_EQ(script.keys, taken_);
		return script.keys;
	}

	// SDL frees every joystick when its last user quits it: the test lets go
	// of its own before the machine closes the pads.
	void ReleaseHandles() {
		for (SDL_Joystick* joystick : handles_) SDL_JoystickClose(joystick);
		handles_.clear();
	}

	// The dummy display gives no window the keyboard focus, and without it SDL
	// drops a pad's presses.
	ScopedEnv driver_{"SDL_VIDEODRIVER", "dummy"};
	ScopedEnv background_{"SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1"};
	std::string recording_;
	std::vector<SDL_Joystick*> handles_;
	std::vector<ScriptKey> taken_;
	bool heldSubsystem_ = false;
};

TEST_F(GamepadWindow, ButtonsGiveTheirKeysAtTheirFrames) {
	const VirtualPad pad = AttachBeforeStart();
	Start();
	const std::pair<SDL_GameControllerButton, KeyCode> buttons[] = {
	    {SDL_CONTROLLER_BUTTON_A, {'x', 0}},           {SDL_CONTROLLER_BUTTON_B, {'z', 0}},
	    {SDL_CONTROLLER_BUTTON_X, {' ', 0}},           {SDL_CONTROLLER_BUTTON_Y, {'f', 0}},
	    {SDL_CONTROLLER_BUTTON_START, {13, 0}},        {SDL_CONTROLLER_BUTTON_BACK, {27, 0}},
	    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, {'a', 0}}, {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, {'s', 0}},
	    {SDL_CONTROLLER_BUTTON_DPAD_UP, kUp},          {SDL_CONTROLLER_BUTTON_DPAD_DOWN, kDown},
	    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kLeft},      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kRight},
	};
	std::vector<ScriptKey> expected;
	FramesUntil(5);
	for (const auto& [button, key] : buttons) {
		Button(pad, button, true);
		FramesUntil(I_FrameCount() + 1);
		expected.push_back(At(I_FrameCount(), key));
		FramesUntil(I_FrameCount() + 2);
		Button(pad, button, false);
		FramesUntil(I_FrameCount() + 2);
	}
	// Nothing for the controls the game has no use for.
	Button(pad, SDL_CONTROLLER_BUTTON_LEFTSTICK, true);
	Button(pad, SDL_CONTROLLER_BUTTON_RIGHTSTICK, true);
	Axis(pad, SDL_CONTROLLER_AXIS_RIGHTX, -32768);
	Axis(pad, SDL_CONTROLLER_AXIS_RIGHTY, 32767);
	Axis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
	Axis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
	FramesUntil(I_FrameCount() + 5);
	EXPECT_EQ(Finish(), expected);
}

TEST_F(GamepadWindow, AHeldDirectionRepeatsByTheRule) {
	Start();
	const VirtualPad pad = Attach();
	FramesUntil(10);
	Button(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
	FramesUntil(11);
	FramesUntil(300);
	Button(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
	FramesUntil(500);
	EXPECT_EQ(Finish(), (std::vector<ScriptKey>{At(11, kLeft), At(211, kLeft), At(251, kLeft), At(291, kLeft)}));
}

TEST_F(GamepadWindow, TheStickGivesADirectionOnlyBeyondItsDeadZone) {
	Start();
	const VirtualPad pad = Attach();
	FramesUntil(10);
	Axis(pad, SDL_CONTROLLER_AXIS_LEFTX, kStickDeadZone);
	Axis(pad, SDL_CONTROLLER_AXIS_LEFTY, -kStickDeadZone);
	FramesUntil(20);
	Axis(pad, SDL_CONTROLLER_AXIS_LEFTX, kStickDeadZone + 1);
	FramesUntil(30);
	Axis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0);
	Axis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32768);
	FramesUntil(40);
	Axis(pad, SDL_CONTROLLER_AXIS_LEFTY, 0);
	FramesUntil(50);
	EXPECT_EQ(Finish(), (std::vector<ScriptKey>{At(21, kRight), At(31, kUp)}));
}

TEST_F(GamepadWindow, PadsComeAndGoWhileTheGameRuns) {
	const VirtualPad first = AttachBeforeStart();
	Start();
	FramesUntil(10);
	const VirtualPad second = Attach();  // plugged in at frame 11
	FramesUntil(11);
	Button(second, SDL_CONTROLLER_BUTTON_A, true);
	FramesUntil(19);
	// Right held on the first pad, which goes between its first and second
	// repeat, at frame 231.
	Button(first, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
	FramesUntil(230);
	Unplug(first);
	FramesUntil(400);
	// The second pad still plays.
	Button(second, SDL_CONTROLLER_BUTTON_Y, true);
	FramesUntil(401);
	EXPECT_EQ(Finish(), (std::vector<ScriptKey>{At(12, {'x', 0}), At(20, kRight), At(220, kRight),
	                                             At(401, {'f', 0})}));
}

// Asks the machine to stop once it sees the game paused; SDL calls it each
// time it reads the pad, the pause's own looks included.
void SDLCALL StopWhenPaused(void* userdata) {
	bool* seen = static_cast<bool*>(userdata);
	if (*seen || !I_PortPaused()) return;
	*seen = true;
	SDL_Event quit{};
	quit.type = SDL_QUIT;
	SDL_PushEvent(&quit);
}

TEST_F(GamepadWindow, GuidePausesTheGameWithoutAKey) {
	Start();
	bool pausedSeen = false;
	SDL_VirtualJoystickDesc desc = PadDescription();
	desc.userdata = &pausedSeen;
	desc.Update = StopWhenPaused;
	const VirtualPad pad = Attach(desc);
	FramesUntil(10);
	Button(pad, SDL_CONTROLLER_BUTTON_A, true);
	Button(pad, SDL_CONTROLLER_BUTTON_GUIDE, true);
	// The pause holds frame 11 until the window is closed.
	EXPECT_EQ(RunUntilEnd([this] { FramesUntil(20); }), kExitDone);
	EXPECT_TRUE(pausedSeen);
	handles_.clear();  // gone with the machine
	KeyCode key{};
	while (I_PopKey(&key)) taken_.push_back({11, key});
	EXPECT_EQ(Recorded(11), std::vector<ScriptKey>{At(11, {'x', 0})});
}

}  // namespace
