#include "i_export_run.h"

#include <algorithm>

namespace {

ExportRequest request;
bool done = false;

// An export runs headless, where no viewer goes back: it begins once.
bool Begin(const RunStart& run, std::string* error) {
	if (run.again) return true;
	std::optional<int64_t> lastFrame = run.lastFrame;
	if (request.to && (!lastFrame || *request.to < *lastFrame)) lastFrame = request.to;
	std::optional<int64_t> frames;
	if (lastFrame) frames = std::max<int64_t>(0, *lastFrame - request.from + 1);
	return I_OpenExport({request.path, request.format, request.width, request.height, run.fps, frames, true}, error);
}

bool Frame(const ShownFrame& frame, std::string* error) {
	if (!I_ExportOpen() || frame.frame < request.from) return true;
	if (!I_ExportFrame(frame.shownPixels, frame.shownPalette, error)) return false;
	done = request.to && frame.frame >= *request.to;
	return true;
}

bool Done() { return done; }

bool End(const RunEnd& end, std::string* error) {
	if (!I_ExportOpen()) return true;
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
