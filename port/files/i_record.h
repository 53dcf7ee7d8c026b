// The session's keys written down as they happen, as a script that replays
// it: the start clock, the frame rate, each key with its frame, and the
// frame at which the session ended. Every line goes to the file at once, so
// a session cut short still leaves all of it on disk.
#pragma once
#include <string>

#include "i_frame_sink.h"

// The recording as a run's sink. The file is opened without changing it,
// so a bad path, or a pipe that nothing reads, is refused before anything
// runs and an old recording survives a start that fails (a file that
// opening made goes again). Each beginning of the run empties it and writes
// the clock and the rate; the end writes the end line.
FrameSink I_RecordingSink(const std::string& path);
