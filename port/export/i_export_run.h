// The export's part in a run of the machine: which frames go in, and how
// the run's end ends the export.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "i_export.h"

// Opens the export for a run at fps whose last frame, when known (the one
// before the script's end, the frame limit), is lastFrame: where the range
// ends unless --to says, and what --last counts back from. Frames after it
// are not taken.
bool I_StartRunExport(const ExportRequest& request, int fps, std::optional<int64_t> lastFrame,
                      std::string* error);
// The picture shown at a frame boundary (frames count from 1), taken when
// it lies in the range. False with a message when the file refuses it;
// *done is set once the range's last frame is in.
bool I_ExportAtFrame(int64_t frame, const uint8_t* pixels, const DacEntry* palette, bool* done,
                     std::string* error);
// The run ended with this status at this frame. The export is finished
// when the run ended by itself (status 0 or 3) with every frame asked for;
// a failed run or one stopped by a signal leaves nothing. False with a
// message when the export could not be finished, or was dropped for a
// reason of its own.
bool I_EndRunExport(int status, bool stopped, int64_t frame, std::string* error);
