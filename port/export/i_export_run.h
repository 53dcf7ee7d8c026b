// The export's part in a run of the machine: which frames go in, and how
// the run's end ends the export.
#pragma once
#include "i_export.h"
#include "i_frame_sink.h"

// --export as a run's sink. The run's beginning opens the export for the
// range: --from to --to, or the last --last seconds up to --to or the run's
// last frame, when known (the start's lastFrame); frames after it are not
// taken. Each frame boundary in the range gives it the picture shown; --to's
// frame ends the run. The export is finished when the run ended by itself
// (status 0 or 3) with every frame asked for; a failed run or one stopped
// from outside leaves nothing. The end fails with a message when the export
// could not be finished, or was dropped for a reason of its own.
FrameSink I_ExportSink(const ExportRequest& request);
