// Gamepads as the game's keys. A pad's presses become keys in the keyboard
// buffer at frame boundaries, exactly as typed keys do, so recordings hold
// them as keys and replays stay exact. A held direction repeats as a held
// key does on a PC keyboard; buttons do not repeat.
#pragma once
#include <cstdint>
#include <vector>

#include "i_keyboard.h"

enum class PadControl : uint8_t {
	Up, Down, Left, Right,  // the d-pad
	South, East, West, North,
	Start, Back, Guide,
	LeftShoulder, RightShoulder,
	StickX, StickY,  // the left stick; value -32768 (left, up) .. 32767
	Removed,         // the pad went away: whatever it held is let go
};

struct PadEvent {
	int32_t pad;  // the pad's own number while it is plugged in
	PadControl control;
	int16_t value;  // buttons: 1 pressed, 0 released; the stick: its position
};

// How a held direction repeats: the first repeat after delayMs, then rate a
// second.
struct PadRepeat {
	int delayMs = 500;
	int rate = 10;
};

// Forgets every pad and sets the repeat; fps turns its times into frames.
void I_ResetPads(const PadRepeat& repeat, int fps);
// One frame boundary: takes in the changes since the last one and appends
// the keys they give, repeats of held directions included. pause is set
// when a pad's Guide button was pressed.
void I_PadFrame(const std::vector<PadEvent>& events, std::vector<KeyCode>* keys, bool* pause);
// The stick's dead zone: a position this far from the centre, or less, is
// no direction.
constexpr int16_t kStickDeadZone = 16000;
