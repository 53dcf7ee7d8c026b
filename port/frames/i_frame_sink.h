// What a run hands on: the frame sinks. Each sees the run begin (at the
// machine's start, and again from the first frame when the viewer goes
// back), every key the game is given, the pictures of every frame
// boundary, and the end. The program hands the machine the sinks its
// options asked for (I_StartMachine); each room owns its own sink and what
// it needs to know. A new use of the frames is a new sink: neither the run
// loop nor another sink changes for it.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "i_keyboard.h"
#include "i_video.h"

struct RunStart {
	double clock = 0;  // the clock at frame 0
	int fps = 0;
	// The last frame, when it is known before the run: the frame limit, or
	// the frame before the script's end, whichever comes first (a game that
	// ended by itself did so before its end's boundary, so the frame before
	// is the last that every replay shows).
	std::optional<int64_t> lastFrame;
	bool again = false;  // begun again from its first frame: the viewer went back
};

// A frame boundary's pictures.
struct ShownFrame {
	int64_t frame = 0;  // from 1, as --shot counts
	// The game's own picture, and what is shown: the calm presentation while
	// it is on, the game's otherwise.
	const uint8_t* pixels = nullptr;
	const DacEntry* palette = nullptr;
	const uint8_t* shownPixels = nullptr;
	const DacEntry* shownPalette = nullptr;
};

struct RunEnd {
	int status = 0;        // the exit status so far (one a sink before failed makes it 1)
	int64_t endFrame = 0;  // where a replay of the run ends: a recording's end line
	int64_t frames = 0;    // the frame boundaries the run passed
	bool stopped = false;  // stopped from outside (a signal, the window closed), not ended by itself
};

// A table of routines, as a display is (vid_backend.h), each working on its
// room's own state; any may be null, for nothing at that step. A part that
// fails says why in error.
struct FrameSink {
	// Before the display opens: takes the file it will write without
	// changing it, so that a start that fails leaves an old one as it was.
	bool (*open)(std::string* error) = nullptr;
	bool (*begin)(const RunStart& run, std::string* error) = nullptr;
	// A key went into the game's keyboard at frame.
	bool (*key)(int64_t frame, KeyCode key, std::string* error) = nullptr;
	bool (*frame)(const ShownFrame& frame, std::string* error) = nullptr;
	// True once the sink has had every frame it asked for: the run ends
	// there, as done (an export's last frame).
	bool (*done)() = nullptr;
	// The run ended: what the sink writes is finished. False when it could
	// not be: the run's status becomes a failure.
	bool (*end)(const RunEnd& end, std::string* error) = nullptr;
	// The machine stops: a file still open is closed as it is, and one that
	// never began is left as it was before the start.
	void (*close)() = nullptr;
};
