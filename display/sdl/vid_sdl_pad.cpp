#include "vid_sdl_pad.h"

#include <SDL.h>

#include <map>
#include <optional>

namespace {

bool started = false;
std::map<SDL_JoystickID, SDL_GameController*> controllers;

// Opens a device SDL knows how to read as a pad, once: the pads plugged in
// at the start are opened here and then announced again by SDL's own
// "added" events, and a device index may have moved on by the time its
// event is read.
void OpenPad(int deviceIndex) {
	if (!SDL_IsGameController(deviceIndex)) return;
	const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
	if (id < 0 || controllers.count(id)) return;
	SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
	if (!controller) return;
	const SDL_JoystickID opened = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
	if (controllers.count(opened))
		SDL_GameControllerClose(controller);  // SDL handed out another reference to one we hold
	else
		controllers[opened] = controller;
}

void ClosePad(SDL_JoystickID id, std::vector<PadEvent>* pads) {
	const auto found = controllers.find(id);
	if (found == controllers.end()) return;
	SDL_GameControllerClose(found->second);
	controllers.erase(found);
	pads->push_back({id, PadControl::Removed, 0});
}

std::optional<PadControl> ButtonControl(Uint8 button) {
	switch (button) {
	case SDL_CONTROLLER_BUTTON_A: return PadControl::South;
	case SDL_CONTROLLER_BUTTON_B: return PadControl::East;
	case SDL_CONTROLLER_BUTTON_X: return PadControl::West;
	case SDL_CONTROLLER_BUTTON_Y: return PadControl::North;
	case SDL_CONTROLLER_BUTTON_BACK: return PadControl::Back;
	case SDL_CONTROLLER_BUTTON_GUIDE: return PadControl::Guide;
	case SDL_CONTROLLER_BUTTON_START: return PadControl::Start;
	case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PadControl::LeftShoulder;
	case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PadControl::RightShoulder;
	case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadControl::Up;
	case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadControl::Down;
	case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadControl::Left;
	case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadControl::Right;
	default: return std::nullopt;  // the sticks' clicks, paddles, touchpad
	}
}

std::optional<PadControl> AxisControl(Uint8 axis) {
	switch (axis) {
	case SDL_CONTROLLER_AXIS_LEFTX: return PadControl::StickX;
	case SDL_CONTROLLER_AXIS_LEFTY: return PadControl::StickY;
	default: return std::nullopt;  // the right stick and the triggers
	}
}

void Add(SDL_JoystickID id, std::optional<PadControl> control, int value, std::vector<PadEvent>* pads) {
	if (control && controllers.count(id)) pads->push_back({id, *control, static_cast<int16_t>(value)});
}

}  // namespace

void VID_OpenPads(bool withoutFocus) {
	VID_ClosePads();
	// The buttons by where they sit, not by their labels: south is south on
	// every maker's pad, whatever letter it wears.
	SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
	// A game that goes on without the focus takes the pads' presses too.
	SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, withoutFocus ? "1" : "0");
	// The keyboard plays the whole game; a system that cannot read pads (no
	// device access, a sandbox) simply has none, and is not worth a word.
	if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return;
	started = true;
	for (int i = 0; i < SDL_NumJoysticks(); i++) OpenPad(i);
}

void VID_ClosePads() {
	for (const auto& [id, controller] : controllers) SDL_GameControllerClose(controller);
	controllers.clear();
	if (started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
	started = false;
}

bool VID_PadEvent(const SDL_Event& event, std::vector<PadEvent>* pads) {
	switch (event.type) {
	case SDL_CONTROLLERDEVICEADDED: OpenPad(event.cdevice.which); return true;
	case SDL_CONTROLLERDEVICEREMOVED: ClosePad(event.cdevice.which, pads); return true;
	case SDL_CONTROLLERBUTTONDOWN:
	case SDL_CONTROLLERBUTTONUP:
		Add(event.cbutton.which, ButtonControl(event.cbutton.button), event.cbutton.state == SDL_PRESSED, pads);
		return true;
	case SDL_CONTROLLERAXISMOTION:
		Add(event.caxis.which, AxisControl(event.caxis.axis), event.caxis.value, pads);
		return true;
	default:
		// The rest of the joystick and controller events (their numbers run
		// up to the first touch event): the same presses seen raw, devices
		// that are no pads, batteries. None of them is the window's.
		return event.type >= SDL_JOYAXISMOTION && event.type < SDL_FINGERDOWN;
	}
}
