/*
 * Feeds a chosen range of a run's frames to the export and settles its fate when the run ends.
 * Begin fixes the range and opens the export, Frame passes on the pictures inside it, and End
 * either finishes or abandons the result. These callbacks share the request and range kept here,
 * so one export can be set up at a time.
 */
#include "i_export_run.h"

#include <algorithm>

namespace {

ExportRequest request;
// The range's last frame, when known: --to, or the run's.
std::optional<int64_t> lastTaken;
bool done = false;

// An export runs headless, where no viewer goes back: it begins once.
bool Begin(const RunStart& run, std::string* error) {
	if (run.again) return true;
	lastTaken = request.to ? request.to : run.lastFrame;
	if (request.last) {
		if (!lastTaken) {
			*error = "export " + request.path +
			         ": --last needs a run whose end is known: a script with an end line, --to or --max-frames";
			return false;
		}
		// With a last frame of 350, 2 seconds and 35 fps this gives 281, and frames 281 to 350 are
		// 70 pictures. A stretch longer than the run starts at frame 1.
		request.from = std::max<int64_t>(1, *lastTaken - *request.last * run.fps + 1);
	}
	std::optional<int64_t> frames;
	// A range that starts after its end counts as 0 frames; an unknown end leaves the count empty.
	if (lastTaken) frames = std::max<int64_t>(0, *lastTaken - request.from + 1);
	ExportConfig config{request.path, request.format, request.width, request.height, run.fps, frames, true};
	config.quality = request.quality;
	config.halfRate = request.halfRate;
	return I_OpenExport(config, error);
}

// Frames after the range's last are not taken.
bool Frame(const ShownFrame& frame, std::string* error) {
	if (!I_ExportOpen() || frame.frame < request.from || (lastTaken && frame.frame > *lastTaken)) return true;
	if (!I_ExportFrame(frame.shownPixels, frame.shownPalette, error)) return false;
	done = request.to && frame.frame >= *request.to;
	return true;
}

bool Done() { return done; }

bool End(const RunEnd& end, std::string* error) {
	if (!I_ExportOpen()) return true;
	// Frames go in without gaps, so the count gives the last one: 5 taken from frame 10 end at 14.
	const int64_t last = request.from + I_ExportedFrames() - 1;
	std::string why;
	if (end.stopped)
		why = "stopped at frame " + std::to_string(end.frames) + "; nothing was written";
	else if (I_ExportedFrames() == 0)
		why = "its first frame " + std::to_string(request.from) + " was never reached";
	else if (request.to && last < *request.to)
		why = "the run ended at frame " + std::to_string(last) + ", before frame " + std::to_string(*request.to);
	if (why.empty() && (end.status == 0 || end.status == 3)) return I_FinishExport(error);
	I_AbandonExport();
	if (why.empty()) return true;  // the run's failure has its own message
	*error = "export " + request.path + ": " + why;
	return false;
}

}  // namespace

FrameSink I_ExportSink(const ExportRequest& asked) {
	request = asked;
	done = false;
	return {.begin = Begin, .frame = Frame, .done = Done, .end = End, .close = I_AbandonExport};
}
