// What the player's keys and a pad's buttons do: the game's controls and the
// port's, as the settings file names them (key_left = J). Every display
// turns its own keys into these by the bindings it is given (VideoConfig):
// the defaults below, with the player's changes. Recordings hold the game's
// keys after this, so a replay never depends on the bindings.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "i_keyboard.h"

enum class Control : uint8_t {
	Left, Right, Up, Down,       // the game's directions (a pad's repeat)
	Turn, TurnBack, Settle,      // X, Z, Space
	Wobble, Scroll, Flash,       // A, S, F
	Enter, Esc,                  // the size selection's choice; quitting
	Pause, Fullscreen, Screenshot,  // the port's own: never the game's
};
constexpr int kControls = 15;

// The settings' name of a control ("turn_back"); and the control of one.
const char* VID_ControlName(Control control);
bool VID_ControlNamed(std::string_view name, Control* control);
// The game's key a control gives; none for the port's own.
std::optional<KeyCode> VID_ControlKey(Control control);
bool VID_IsDirection(Control control);

// A key by the display's own name for it ("Left", "J", "Keypad 4"), or a
// pad's button by "pad:" and the game-controller name of its place
// ("pad:a", the south button; "pad:dpleft").
struct Binding {
	Control control;
	std::string name;
	bool operator==(const Binding&) const = default;
};
constexpr std::string_view kPadPrefix = "pad:";
inline bool VID_IsPadName(std::string_view name) { return name.substr(0, kPadPrefix.size()) == kPadPrefix; }

// The defaults: the keys the game has always had, P as well as Pause, and
// the pad's buttons as falling-block games have them (south turns, east
// turns back, west settles, north flashes).
const std::vector<Binding>& VID_DefaultBindings();

// A gamepad's controls, as every display reports them; the port makes keys
// of them (i_gamepad.h).
enum class PadControl : uint8_t {
	Up, Down, Left, Right,  // the d-pad
	South, East, West, North,
	Start, Back, Guide,
	LeftShoulder, RightShoulder,
	StickX, StickY,  // the left stick; value -32768 (left, up) .. 32767
	Removed,         // the pad went away: whatever it held is let go
	Touch,           // a key of the page's touch screen: a control itself, whatever the bindings say
};

struct PadEvent {
	int32_t pad;  // the pad's own number while it is plugged in
	PadControl control;
	int16_t value;  // buttons: 1 pressed, 0 released; the stick: its position
	Control touched = Control::Left;  // Touch: the control the key is
};

// The pad's buttons by their game-controller names: "a" (south), "b"
// (east), "x" (west), "y" (north), "back", "guide", "start", "leftshoulder",
// "rightshoulder", "dpup", "dpdown", "dpleft", "dpright". False for none.
bool VID_PadButtonNamed(std::string_view name, PadControl* button);
