// The display a game is shown in: the window natively (display/sdl), the
// page in the browser (display/web). Only the program, which hands it to
// the machine (MachineConfig::display), and the tests name it: the port
// and the headless display never do, and the tools link no window at all.
#pragma once
#include "vid_backend.h"

const VideoBackend& VID_Window();
