/*
 * Hooks the flash measurement into a run as four plain functions that share one path, so one
 * report sink can be in use at a time. Open tests the destination without creating it, and End
 * writes the report first and prints its summary after.
 */
#include "i_flash_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "i_file.h"
#include "i_flash.h"

namespace {

std::string path;

bool Open(std::string* error) {
	const auto fail = [&](const char* reason) {
		*error = I_CannotWrite(path, reason);
		return false;
	};
	struct stat existing {};
	if (stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) return fail("not a regular file");
	const size_t slash = path.rfind('/');
	// A slash at 0 needs its own case, since cutting there would leave an empty name: "/r.json"
	// gives "/", "out/r.json" gives "out" and "r.json" gives ".".
	const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
	if (access(dir.c_str(), W_OK | X_OK) != 0) return fail(std::strerror(errno));
	return true;
}

bool Begin(const RunStart& run, std::string*) {
	I_FlashStart(run.fps);
	return true;
}

bool Frame(const ShownFrame& frame, std::string*) {
	I_FlashFrame(frame.shownPixels, frame.shownPalette);
	return true;
}

bool End(const RunEnd&, std::string* error) {
	const FlashReport report = I_FlashReport();
	const std::string json = I_FlashJson(report);
	if (!I_WriteFileAtomically(path, json.data(), json.size(), error)) return false;
	if (I_PrintOut(I_FlashSummary(report) + "\n")) return true;
	*error = "wrote " + path + ", but cannot write its summary to standard output: " + std::strerror(errno);
	return false;
}

}  // namespace

FrameSink I_FlashReportSink(const std::string& reportPath) {
	path = reportPath;
	return {.open = Open, .begin = Begin, .frame = Frame, .end = End};
}
