#include "i_export_run.h"

#include <algorithm>

namespace {

ExportRequest request;
// The range's last frame, when known: --to, or the run's.
std::optional<int64_t> lastTaken;

}  // namespace

bool I_StartRunExport(const ExportRequest& newRequest, int fps, std::optional<int64_t> lastFrame,
                      std::string* error) {
	request = newRequest;
	lastTaken = request.to ? request.to : lastFrame;
	if (request.last) {
		if (!lastTaken) {
			*error = "export " + request.path +
			         ": --last needs a run whose end is known: a script with an end line, --to or --max-frames";
			return false;
		}
		request.from = std::max<int64_t>(1, *lastTaken - *request.last * fps + 1);
	}
	std::optional<int64_t> frames;
	if (lastTaken) frames = std::max<int64_t>(0, *lastTaken - request.from + 1);
	ExportConfig config{request.path, request.format, request.width, request.height, fps, frames, true};
	config.quality = request.quality;
	config.halfRate = request.halfRate;
	return I_OpenExport(config, error);
}

bool I_ExportAtFrame(int64_t frame, const uint8_t* pixels, const DacEntry* palette, bool* done,
                     std::string* error) {
	*done = false;
	if (!I_ExportOpen() || frame < request.from || (lastTaken && frame > *lastTaken)) return true;
	if (!I_ExportFrame(pixels, palette, error)) return false;
	*done = request.to && frame >= *request.to;
	return true;
}

bool I_EndRunExport(int status, bool stopped, int64_t frame, std::string* error) {
	if (!I_ExportOpen()) return true;
	const int64_t last = request.from + I_ExportedFrames() - 1;
	std::string why;
	if (stopped)
		why = "stopped at frame " + std::to_string(frame) + "; nothing was written";
	else if (I_ExportedFrames() == 0)
		why = "its first frame " + std::to_string(request.from) + " was never reached";
	else if (request.to && last < *request.to)
		why = "the run ended at frame " + std::to_string(last) + ", before frame " + std::to_string(*request.to);
	if (why.empty() && (status == 0 || status == 3)) return I_FinishExport(error);
	I_AbandonExport();
	if (why.empty()) return true;  // the run's failure has its own message
	*error = "export " + request.path + ": " + why;
	return false;
}
