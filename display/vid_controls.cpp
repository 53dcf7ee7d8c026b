/*
 * Keeps the fixed tables behind the bindings: the controls with their settings names and game
 * keys, the pad buttons' names, and the default bindings. A lookup by control indexes kControlInfo
 * directly, which a compile-time check of its order makes possible. A lookup by name walks its
 * table and compares exactly, case included.
 */
#include "vid_controls.h"

namespace {

struct ControlInfo {
	Control control;
	const char* name;
	// Empty for the port's own controls. VID_TranslateKeyDown dereferences the key of every other
	// control unchecked, so a new control without one needs its own case there.
	std::optional<KeyCode> key;
};

// kControls must grow with the enum. If it grows without a new row here, the last entry is zeroed,
// reads as Left (0) and fails InOrder.
constexpr ControlInfo kControlInfo[kControls] = {
    {Control::Left, "left", KeyCode{0, Scan::Left}},
    {Control::Right, "right", KeyCode{0, Scan::Right}},
    {Control::Up, "up", KeyCode{0, Scan::Up}},
    {Control::Down, "down", KeyCode{0, Scan::Down}},
    {Control::Turn, "turn", KeyCode{'x', 0}},
    {Control::TurnBack, "turn_back", KeyCode{'z', 0}},
    {Control::Settle, "settle", KeyCode{' ', 0}},
    {Control::Wobble, "wobble", KeyCode{'a', 0}},
    {Control::Scroll, "scroll", KeyCode{'s', 0}},
    {Control::Flash, "flash", KeyCode{'f', 0}},
    {Control::Enter, "enter", KeyCode{13, 0}},
    {Control::Esc, "esc", KeyCode{27, 0}},
    {Control::Pause, "pause", std::nullopt},
    {Control::Fullscreen, "fullscreen", std::nullopt},
    {Control::Screenshot, "screenshot", std::nullopt},
};

// Info looks a control up by its place in the table.
constexpr bool InOrder() {
	for (int i = 0; i < kControls; i++)
		if (static_cast<int>(kControlInfo[i].control) != i) return false;
	return true;
}
static_assert(InOrder(), "kControlInfo lists the controls in their order");

const ControlInfo& Info(Control control) { return kControlInfo[static_cast<int>(control)]; }

struct PadButtonName {
	std::string_view name;
	PadControl button;
};

constexpr PadButtonName kPadButtons[] = {
    {"a", PadControl::South},
    {"b", PadControl::East},
    {"x", PadControl::West},
    {"y", PadControl::North},
    {"back", PadControl::Back},
    {"guide", PadControl::Guide},
    {"start", PadControl::Start},
    {"leftshoulder", PadControl::LeftShoulder},
    {"rightshoulder", PadControl::RightShoulder},
    {"dpup", PadControl::Up},
    {"dpdown", PadControl::Down},
    {"dpleft", PadControl::Left},
    {"dpright", PadControl::Right},
};

}  // namespace

const char* VID_ControlName(Control control) { return Info(control).name; }

// An unknown name returns false and leaves *control as it was.
bool VID_ControlNamed(std::string_view name, Control* control) {
	for (const ControlInfo& info : kControlInfo)
		if (name == info.name) {
			*control = info.control;
			return true;
		}
	return false;
}

std::optional<KeyCode> VID_ControlKey(Control control) { return Info(control).key; }

// Relies on the four directions coming first in Control, 0 to 3: Down (3) passes, Turn (4) does
// not.
bool VID_IsDirection(Control control) { return static_cast<int>(control) <= static_cast<int>(Control::Down); }

const std::vector<Binding>& VID_DefaultBindings() {
	// Built on the first call, so vid_sdl_keys.cpp can use it while its own globals are being
	// initialised, whichever file's globals come first.
	static const std::vector<Binding> defaults = {
	    {Control::Left, "Left"},
	    {Control::Right, "Right"},
	    {Control::Up, "Up"},
	    {Control::Down, "Down"},
	    {Control::Turn, "X"},
	    {Control::TurnBack, "Z"},
	    {Control::Settle, "Space"},
	    {Control::Wobble, "A"},
	    {Control::Scroll, "S"},
	    {Control::Flash, "F"},
	    {Control::Enter, "Return"},
	    {Control::Enter, "Keypad Enter"},
	    {Control::Esc, "Escape"},
	    {Control::Pause, "Pause"},
	    {Control::Pause, "P"},
	    {Control::Fullscreen, "F11"},
	    {Control::Screenshot, "F12"},
	    {Control::Left, "pad:dpleft"},
	    {Control::Right, "pad:dpright"},
	    {Control::Up, "pad:dpup"},
	    {Control::Down, "pad:dpdown"},
	    {Control::Turn, "pad:a"},
	    {Control::TurnBack, "pad:b"},
	    {Control::Settle, "pad:x"},
	    {Control::Flash, "pad:y"},
	    {Control::Wobble, "pad:leftshoulder"},
	    {Control::Scroll, "pad:rightshoulder"},
	    {Control::Enter, "pad:start"},
	    {Control::Esc, "pad:back"},
	    {Control::Pause, "pad:guide"},
	};
	return defaults;
}

// Takes the name without kPadPrefix: "a" gives South, while "pad:a" matches nothing and leaves
// *button alone.
bool VID_PadButtonNamed(std::string_view name, PadControl* button) {
	for (const PadButtonName& known : kPadButtons)
		if (name == known.name) {
			*button = known.button;
			return true;
		}
	return false;
}
