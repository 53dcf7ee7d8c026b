// The page's input, all through one door (VID_WebInput): the keys, the
// touch keys, the viewer's commands and the rest the page hands in, held
// for the next frame boundary, and the pads read there.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "vid_web.h"
#include "vid_web_input.h"

extern "C" {
// vid_web.js: counts a boundary's look, and reads the pads of the standard
// layout while the page is shown at its pace: four numbers each (its
// number, its buttons pressed by bit, its left stick's axes from -1 to 1).
int web_poll(double* pads, int maxPads);
// A pad played: the touch keys give way to it.
void web_pad_played();
}

namespace {

// The pads the Gamepad API reports at most (Chromium's four, with room).
constexpr int kMaxPads = 16;
// The touch screen's keys are a pad of their own; the page numbers its
// pads from 1.
constexpr int32_t kTouchPad = -1;
// A stick pushed this far plays: the touch keys give way to the pad.
constexpr double kStickPlays = 0.5;

bool opened = false, paced = false;
bool shownOnce = false;  // a picture was shown, for F12 to save after the end

// What the page handed in since the last poll. Two presses of Pause
// between boundaries put the pause back as it was. The page may end a run
// before its display opens: that holds.
VideoEvents pending;
int pauses = 0;
bool quitAsked = false;

// Each pad as last read, by its number: its buttons by the standard
// layout's numbers, and the left stick.
struct PadState {
	int32_t number = 0;
	uint32_t buttons = 0;
	int16_t x = 0, y = 0;
	bool seen = false;  // read at this look
};
std::vector<PadState> padStates;

// The Gamepad API's standard layout: its buttons by where they sit, as
// the window's pads name them (the sticks' clicks and the triggers are no
// controls of the game's).
std::optional<PadControl> StandardButton(int index) {
	switch (index) {
	case 0: return PadControl::South;
	case 1: return PadControl::East;
	case 2: return PadControl::West;
	case 3: return PadControl::North;
	case 4: return PadControl::LeftShoulder;
	case 5: return PadControl::RightShoulder;
	case 8: return PadControl::Back;
	case 9: return PadControl::Start;
	case 12: return PadControl::Up;
	case 13: return PadControl::Down;
	case 14: return PadControl::Left;
	case 15: return PadControl::Right;
	case 16: return PadControl::Guide;
	default: return std::nullopt;
	}
}

int16_t StickValue(double axis) { return static_cast<int16_t>(std::clamp(std::lround(axis * 32767), -32768L, 32767L)); }

// The pads' changes since the last look, as the window's pads report them.
// The page reads each pad of the standard layout as its number (a pad
// another takes the place of has a new one), its buttons pressed and its
// left stick; a pad no longer read went away.
void ReadPads(std::vector<PadEvent>* events) {
	double read[4 * kMaxPads];
	const int count = web_poll(read, kMaxPads);
	bool played = false;
	for (int i = 0; i < count; i++) {
		const auto number = static_cast<int32_t>(read[4 * i]);
		const auto buttons = static_cast<uint32_t>(read[4 * i + 1]);
		auto known =
		    std::find_if(padStates.begin(), padStates.end(), [&](const PadState& pad) { return pad.number == number; });
		if (known == padStates.end()) known = padStates.insert(padStates.end(), PadState{number});
		PadState& held = *known;
		held.seen = true;
		for (int b = 0; b < 32; b++) {
			const bool down = (buttons >> b) & 1;
			if (down == (((held.buttons >> b) & 1) != 0)) continue;
			if (const std::optional<PadControl> control = StandardButton(b)) events->push_back({number, *control, down});
			played = played || down;
		}
		held.buttons = buttons;
		const PadControl axes[] = {PadControl::StickX, PadControl::StickY};
		int16_t* values[] = {&held.x, &held.y};
		for (int a = 0; a < 2; a++) {
			const int16_t value = StickValue(read[4 * i + 2 + a]);
			if (value == *values[a]) continue;
			*values[a] = value;
			events->push_back({number, axes[a], value});
			played = played || std::abs(read[4 * i + 2 + a]) > kStickPlays;
		}
	}
	for (const PadState& pad : padStates)
		if (!pad.seen) events->push_back({pad.number, PadControl::Removed, 0});
	std::erase_if(padStates, [](const PadState& pad) { return !pad.seen; });
	for (PadState& pad : padStates) pad.seen = false;
	if (played) web_pad_played();
}

// The page hands the program its input only while it shows a game at its
// pace; a run without a display (fast=1) takes none but the end and F12.
bool Taking() { return opened && paced; }

PageAnswer TakeKey(const PageInput& input) {
	std::vector<KeyCode> keys;
	switch (VID_BrowserKeyPress(input.key, &keys)) {
	case KeyAction::ToggleFullscreen: return PageAnswer::kFullscreen;
	case KeyAction::Screenshot:
		if (!opened) return shownOnce ? PageAnswer::kScreenshot : PageAnswer::kNotTaken;
		pending.screenshot = true;
		return PageAnswer::kTaken;
	case KeyAction::Pause:
		if (!Taking()) return PageAnswer::kNotTaken;
		pauses++;
		return PageAnswer::kTaken;
	case KeyAction::None:
	case KeyAction::GameKey: break;
	}
	if (keys.empty() || !input.forGame || !Taking()) return PageAnswer::kNotTaken;
	pending.keys.insert(pending.keys.end(), keys.begin(), keys.end());
	return PageAnswer::kTaken;
}

// What the page handed in, as the boundary's events.
void TakePending(VideoEvents* events) {
	*events = std::move(pending);
	pending = VideoEvents{};
	events->pause = pauses % 2 == 1;
	pauses = 0;
	events->quit = quitAsked;
}

}  // namespace

void VID_WebOpenInput(const std::vector<Binding>& bindings, bool pacedNow, bool hidden) {
	opened = shownOnce = true;
	paced = pacedNow;
	pending = VideoEvents{};
	pauses = 0;
	padStates.clear();
	VID_BindKeyNames(bindings, VID_BrowserKeyNamed);
	// A tab that is hidden from the start has lost its focus already.
	if (hidden) pending.focused = false;
}

void VID_WebCloseInput() { opened = false; }

void VID_WebTakeInput(VideoEvents* events) {
	TakePending(events);
	ReadPads(&events->pads);
}

PageAnswer VID_WebInput(const PageInput& input) {
	if (input.kind == PageInput::kKey) return TakeKey(input);
	if (input.kind == PageInput::kQuit) {
		quitAsked = true;
		return PageAnswer::kTaken;
	}
	if (!Taking()) return PageAnswer::kNotTaken;
	Control control{};
	switch (input.kind) {
	case PageInput::kTouch:
		if (!VID_ControlNamed(input.control, &control)) return PageAnswer::kNotTaken;
		pending.pads.push_back({kTouchPad, PadControl::Touch, input.on, control});
		break;
	case PageInput::kPlayPause: pauses++; break;
	case PageInput::kSpeed: pending.speed = static_cast<int>(input.value); break;
	case PageInput::kTakeOver: pending.takeOver = true; break;
	case PageInput::kSeek: pending.seek = static_cast<int64_t>(input.value); break;
	case PageInput::kFocus: pending.focused = input.on; break;
	case PageInput::kFullscreen: pending.fullscreen = input.on; break;
	case PageInput::kCalm: pending.calm = input.on; break;
	case PageInput::kKey:
	case PageInput::kQuit: break;
	}
	return PageAnswer::kTaken;
}

