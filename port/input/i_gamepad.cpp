#include "i_gamepad.h"

#include <algorithm>
#include <map>

#include "i_clock.h"

namespace {

// The four directions (the first controls: VID_IsDirection), each held by
// its d-pad button or by the stick.
constexpr int kDirections = 4;
constexpr int kNoDirection = -1;
static_assert(static_cast<int>(Control::Down) == kDirections - 1, "the directions are the first controls");

int DirectionOf(Control control) { return static_cast<int>(control); }
KeyCode DirectionKey(int direction) { return *VID_ControlKey(static_cast<Control>(direction)); }

struct Held {
	bool pad = false;    // by the d-pad
	bool stick = false;  // by the stick
	bool Any() const { return pad || stick; }
};

// As on a PC keyboard only the direction pressed last repeats: Left held
// and then Right gives Right's repeats alone, never the two in turn, and
// once that one is let go nothing repeats until a direction is pressed.
struct Pad {
	Held held[kDirections];
	int repeating = kNoDirection;
	int64_t since = 0;  // the frame it was pressed
	int64_t next = 0;   // its next repeat, counted from 0
};

PadRepeat repeat;
int framesPerSecond = kDefaultFps;
int64_t frame = 0;
std::map<int32_t, Pad> pads;

// What each of the pad's buttons does, by the bindings.
std::map<PadControl, Control> buttons;

// The stick along one axis, value towards the direction: beyond the dead
// zone it takes hold, and it lets go only back within kStickLetGo.
bool StickHolds(bool holding, int value) { return value > (holding ? kStickLetGo : kStickDeadZone); }

// A direction held by one source or the other; the key comes when the
// first source takes hold, and the direction becomes the one that repeats.
void Hold(Pad& pad, int direction, bool Held::*source, bool down, std::vector<KeyCode>* keys) {
	Held& held = pad.held[direction];
	const bool before = held.Any();
	held.*source = down;
	if (before == held.Any()) return;
	if (held.Any()) {
		if (keys) keys->push_back(DirectionKey(direction));
		pad.repeating = direction;
		pad.since = frame;
		pad.next = 0;
	} else if (pad.repeating == direction) {
		pad.repeating = kNoDirection;
	}
}

// A button held or let go that gives control: a direction is held and
// repeats, the others act once.
void Press(Pad& pad, Control control, bool down, std::vector<KeyCode>* keys, bool* pause) {
	if (VID_IsDirection(control))
		Hold(pad, DirectionOf(control), &Held::pad, down, keys);
	else if (control == Control::Pause && down)
		*pause = true;
	else if (const std::optional<KeyCode> key = VID_ControlKey(control); key && down && keys)
		keys->push_back(*key);
}

void Take(const PadEvent& event, std::vector<KeyCode>* keys, bool* pause) {
	Pad& pad = pads[event.pad];
	const bool down = event.value != 0;
	const auto stick = [&](Control direction, int towards) {
		const int d = DirectionOf(direction);
		Hold(pad, d, &Held::stick, StickHolds(pad.held[d].stick, towards), keys);
	};
	switch (event.control) {
	case PadControl::StickX:
		stick(Control::Left, -event.value);
		stick(Control::Right, event.value);
		break;
	case PadControl::StickY:
		stick(Control::Up, -event.value);
		stick(Control::Down, event.value);
		break;
	case PadControl::Removed: pads.erase(event.pad); break;
	// The touch screen's keys are their controls, as they are labelled.
	case PadControl::Touch: Press(pad, event.touched, down, keys, pause); break;
	default:
		if (const auto found = buttons.find(event.control); found != buttons.end())
			Press(pad, found->second, down, keys, pause);
		break;
	}
}

// The frame, counted from the press, of repeat n (from 0): the first frame
// at or after delayMs + n / rate seconds, in whole numbers so that no
// rounding moves a repeat, and never the press's own frame.
int64_t RepeatFrame(int64_t n) {
	const int64_t perSecond = repeat.rate;
	const int64_t due = (std::max(repeat.delayMs, 0) * perSecond + 1000 * n) * framesPerSecond;
	return std::max<int64_t>(1, (due + 1000 * perSecond - 1) / (1000 * perSecond));
}

// One repeat at most a frame: a rate faster than the frames gives one every
// frame, as a keyboard typing into a slower machine would.
void Repeat(Pad& pad, std::vector<KeyCode>* keys) {
	if (pad.repeating == kNoDirection || repeat.rate <= 0) return;
	const int64_t held = frame - pad.since;
	if (held < RepeatFrame(pad.next)) return;
	keys->push_back(DirectionKey(pad.repeating));
	while (RepeatFrame(pad.next) <= held) pad.next++;
}

}  // namespace

void I_ResetPads(const PadRepeat& newRepeat, int fps, const std::vector<Binding>& bindings) {
	buttons.clear();
	for (const Binding& binding : bindings) {
		PadControl button{};
		if (VID_IsPadName(binding.name) && VID_PadButtonNamed(binding.name.substr(kPadPrefix.size()), &button))
			buttons[button] = binding.control;
	}
	repeat = newRepeat;
	framesPerSecond = std::max(fps, 1);
	frame = 0;
	pads.clear();
}

void I_PadFrame(const std::vector<PadEvent>& events, std::vector<KeyCode>* keys, bool* pause) {
	frame++;
	for (const PadEvent& event : events) Take(event, keys, pause);
	for (auto& [number, pad] : pads) Repeat(pad, keys);
}

void I_PadPaused(const std::vector<PadEvent>& events, bool* pause) {
	for (const PadEvent& event : events) Take(event, nullptr, pause);
}
