// The page exports no videos: its picture is the browser's to record. The
// page never asks for one; these stand in for the export so the machine's
// run is the same code as natively.
#include "i_export_run.h"

bool I_StartRunExport(const ExportRequest&, int, std::optional<int64_t>, std::string* error) {
	*error = "the browser edition exports no videos";
	return false;
}

bool I_ExportAtFrame(int64_t, const uint8_t*, const DacEntry*, bool* done, std::string*) {
	*done = false;
	return true;
}

bool I_EndRunExport(int, bool, int64_t, std::string*) { return true; }

void I_AbandonExport() {}
