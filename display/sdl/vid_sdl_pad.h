// Gamepads through SDL's game-controller layer: any number of them, plugged
// in and out while the game runs, their buttons and sticks turned into the
// seam's pad events (vid_backend.h; the port makes keys of them).
#pragma once
#include <SDL_events.h>

#include <vector>

#include "vid_backend.h"

// Starts the game-controller layer and opens the pads already plugged in;
// without it the game simply has no pads.
// Unless withoutFocus, SDL lets presses through only while the window has
// the focus (the game is paused otherwise anyway).
void VID_OpenPads(bool withoutFocus);
void VID_ClosePads();
// True when the event was a pad's (plugged in or out, a button or an axis)
// or any other joystick's, which the window has no use for.
bool VID_PadEvent(const SDL_Event& event, std::vector<PadEvent>* pads);
