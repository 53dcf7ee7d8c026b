// Gamepads, and the page's touch screen, as the game's keys (the display
// reports the pads' changes as PadEvents, vid_backend.h; the touch screen
// is a pad whose keys are the controls themselves). A pad's presses become
// keys in the keyboard buffer at frame boundaries, exactly as typed keys
// do, so recordings hold them as keys and replays stay exact. A held
// direction repeats as a held key does on a PC keyboard (only the one
// pressed last); buttons do not repeat.
#pragma once
#include <cstdint>
#include <vector>

#include "i_keyboard.h"
#include "vid_backend.h"

// How a held direction repeats: the first repeat after delayMs, then rate a
// second.
struct PadRepeat {
	int delayMs = 500;
	int rate = 10;
	bool operator==(const PadRepeat&) const = default;
};

// Forgets every pad and sets the repeat (fps turns its times into frames)
// and what the buttons do: the bindings' "pad:" names (vid_controls.h).
void I_ResetPads(const PadRepeat& repeat, int fps, const std::vector<Binding>& bindings = VID_DefaultBindings());
// One frame boundary: a frame has passed. Takes in the changes since the
// last call and appends the keys they give, in order, then the repeats of
// held directions that are due. pause is set when a button bound to pause
// (Guide) was pressed.
void I_PadFrame(const std::vector<PadEvent>& events, std::vector<KeyCode>* keys, bool* pause);
// Changes while the game is paused: what is held follows them, but no key
// is given and no time passes, so no repeat comes due.
void I_PadPaused(const std::vector<PadEvent>& events, bool* pause);
// The stick's dead zone: a position this far from the centre, or less, is
// no direction. A direction the stick holds is let go only once it is back
// within kStickLetGo, so a stick resting near the edge does not chatter.
constexpr int16_t kStickDeadZone = 16000;
constexpr int16_t kStickLetGo = 12000;
