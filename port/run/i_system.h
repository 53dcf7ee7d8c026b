// The stand-in PC's run: how it is set up, what happens at a frame boundary,
// and how the program ends.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "i_clock.h"
#include "i_frame_sink.h"
#include "i_gamepad.h"
#include "i_png.h"
#include "i_script.h"
#include "i_viewer.h"
#include "vid_backend.h"

// The program's exit statuses.
constexpr int kExitDone = 0;        // it ended as asked: Esc, game over, a script's end, a signal
constexpr int kExitFailed = 1;      // it could not do what was asked (a file, the display)
constexpr int kExitUsage = 2;       // a bad option or a bad script; nothing ran
constexpr int kExitFrameLimit = 3;  // --max-frames, or a headless run that never ended

struct MachineConfig {
	bool headless = false;  // no display: frames take no real time
	// What shows a run that is not headless: the program's window or page
	// (vid_window.h), or a test's own.
	const VideoBackend* display = nullptr;
	std::optional<double> startClock;  // seconds since midnight; unset: the time of day
	int fps = kDefaultFps;             // kMinFps..kMaxFps
	std::optional<int64_t> maxFrames;
	std::optional<Script> script;  // keys fed in place of the keyboard
	std::optional<std::string> shotDir;  // where F12 writes its pictures; unset: the pictures folder
	PictureSize screenshotSize = PictureSize::k320x200;  // F12's, never --shot's
	bool autoPause = true;      // losing the focus pauses the game
	PadRepeat padRepeat;        // how a pad's held direction repeats
	std::optional<std::string> settingsPath;  // where fullscreen is remembered
	std::string newSettingsText;              // how that file starts when it is made
	bool calm = false;  // the display shows the calm presentation (i_calm.h)
	bool askCalm = false;  // the settings file has no calm line: offer it (I_AskCalm)
	// The script is watched: the keyboard steers the viewing (i_viewer.h).
	std::optional<ViewerStart> viewer;
	VideoConfig video;
	bool operator==(const MachineConfig&) const = default;
};

// Thrown by I_Terminate: the program has ended with this exit status and,
// when the user must be told why, this message. Only the program's entry
// and the tests catch it (a build without exceptions has I_SetEndHandler).
struct ProgramEnd {
	int status;
	std::string message;
};

// Sets the machine up from the configuration: clock, rate, random start
// state, empty keyboard, text mode, the display unless headless, and the
// sinks that every frame is handed to (i_frame_sink.h), in their order.
// Returns false with a message when it cannot run.
bool I_StartMachine(const MachineConfig& config, std::vector<FrameSink> sinks, std::string* error);
// A run that hands its frames to no sink.
inline bool I_StartMachine(const MachineConfig& config, std::string* error) { return I_StartMachine(config, {}, error); }
// SIGPIPE and SIGXFSZ are ignored, so the write that met them fails with
// its reason (EPIPE, EFBIG): from the program's first line of output on.
void I_IgnoreWriteSignals();
// SIGINT, SIGTERM and SIGHUP end the program at the next frame boundary.
void I_InstallSignalHandlers();
// Closes the display and what the sinks still hold open; safe to call twice.
void I_StopMachine();

// A frame boundary: show the picture, wait until the frame is due, take in
// the keys of this frame, hand the frame to the sinks, and end the program
// when the window was closed, a signal came, the script ended, a sink had
// all its frames or the frame limit was reached.
void I_FrameBoundary();

// Game time spent busy (the fade's counted delay): adds a frame boundary
// each time the accumulated time reaches a frame's length.
void I_BusyTime(double seconds);

// Ends the program: each sink finishes (the recording gets its end line),
// back to text mode, then ProgramEnd is thrown. A sink that cannot finish
// turns the status into kExitFailed.
[[noreturn]] void I_Terminate(int status, const std::string& message = {});

// Thrown when the viewer goes back to a frame before the one shown: the
// game only goes forward, so the run starts again from its first frame
// and goes there unshown. The program's entry catches it, calls I_RunAgain
// and runs the main sequence again, which starts the game from scratch.
// (Built without exceptions, the display starts a fresh program instead:
// VideoBackend::startAgain.)
struct RunAgain {
	ViewerStart start;
};
// The machine as it was at the start of the run, with the display as it is
// (the window stays), every sink begun again and the viewer at start.
void I_RunAgain(const ViewerStart& start);

#if !__cpp_exceptions
// Built without exceptions (the page, where catching them would cost nearly
// every function a wrapper on the way to the frame waits): I_Terminate hands
// the end to this handler instead of throwing it. The handler must not
// return.
void I_SetEndHandler(void (*handler)(const ProgramEnd& end));
#endif

// Ends the program at once from where no exception may pass (the display's
// own error handler): the sinks finish, the message is printed, and the
// process exits with kExitFailed.
[[noreturn]] void I_DisplayLost(const std::string& reason);

// Moves the frame limit while the machine runs (a tool that plays by itself
// uses it to notice a game that waits for a key).
void I_SetFrameLimit(std::optional<int64_t> frames);
