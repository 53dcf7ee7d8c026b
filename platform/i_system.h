// The stand-in PC's run: how it is set up, what happens at a frame boundary,
// and how the program ends.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "i_script.h"

struct ShotRequest {
	int64_t frame;
	std::string path;
	bool done = false;
};

struct MachineConfig {
	bool headless = false;
	double startClock = -1;  // seconds since midnight; < 0: the time of day
	int fps = 35;            // 1..1000
	int64_t maxFrames = -1;  // < 0: no limit
	std::vector<ShotRequest> shots;
	bool hasScript = false;
	Script script;           // keys fed in place of the keyboard
	std::string recordPath;  // empty: no recording
	std::string shotDir = ".";  // where F12 writes its pictures
	int scale = 0;              // window size in multiples of 320 x 240; 0 = pick
	bool squarePixels = false;
	bool fullscreen = false;
};

// Thrown by I_Terminate: the program has ended with this exit status. Only
// the program's entry and the tests catch it.
struct ProgramEnd {
	int status;
};

// Sets the machine up from the configuration: clock, rate, random start
// state, empty keyboard, text mode, and the window unless headless. Returns
// false with a message when the window cannot be opened.
bool I_StartMachine(const MachineConfig& config, std::string* error);
// SIGINT and SIGTERM end the program at the next frame boundary.
void I_InstallSignalHandlers();
// Closes the window and finishes the recording; safe to call twice.
void I_StopMachine();

// A frame boundary: show the picture, wait until the frame is due, take in
// the keys of this frame, and end the program when the window was closed,
// a signal came, the script ended or the frame limit was reached.
void I_FrameBoundary();

// Game time spent busy (the fade's counted delay): adds a frame boundary
// each time the accumulated time reaches a frame's length.
void I_BusyTime(double seconds);

// Ends the program: back to text mode, then ProgramEnd{status} is thrown.
[[noreturn]] void I_Terminate(int status);

// Shots that were asked for and never reached, for the message at the end.
std::vector<std::string> I_MissedShots();
