// The window backend behind the stand-in PC. Only i_system.cpp calls it;
// the headless machine simply never opens it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "i_keyboard.h"
#include "i_video.h"

struct MachineConfig;

struct VideoEvents {
	std::vector<KeyCode> keys;  // keys for the game, in the order typed
	bool quit = false;          // the window was closed
	bool screenshot = false;    // F12
};

bool VID_Open(const MachineConfig& config, std::string* error);
void VID_Close();
bool VID_IsOpen();
// Shows the picture with the palette (indexed pixels turned into colour at
// the last moment).
void VID_Present(const uint8_t* pixels, const DacEntry* palette);
// Collects what happened since the last call. Port keys (fullscreen toggle,
// screenshot) are handled here and never appear among the keys.
void VID_PollEvents(VideoEvents* events);
// True when the window needs the picture drawn again (exposed, resized).
bool VID_NeedsRedraw();
