// The session's keys written down as they happen, as a script that replays
// it: the start clock, the frame rate, each key with its frame, and the
// frame at which the session ended. Every line goes to the file at once, so
// a session cut short still leaves all of it on disk.
#pragma once
#include <cstdint>
#include <string>

#include "i_keyboard.h"

// Opens the file without changing it, so a bad path, or a pipe that nothing
// reads, is refused before anything runs and an old recording survives a
// start that fails.
bool I_OpenRecording(const std::string& path, std::string* error);
// The start failed: the file is left as it was (or removed, when opening it
// made it).
void I_DiscardRecording();
// Empties the file and writes the clock and the rate.
bool I_BeginRecording(double clock, int fps, std::string* error);
bool I_RecordKey(int64_t frame, KeyCode key, std::string* error);
// Writes the end line and closes the file; nothing happens without one.
bool I_FinishRecording(int64_t endFrame, std::string* error);
// Closes the file as it is, without an end line.
void I_CloseRecording();
