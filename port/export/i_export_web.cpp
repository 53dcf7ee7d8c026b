// The page exports no videos: its picture is the browser's to record. The
// page never asks for one; this stands in for the export's sink, so the
// program's options are the same code as natively.
#include "i_export_run.h"

namespace {

bool Refuse(std::string* error) {
	*error = "the browser edition exports no videos";
	return false;
}

}  // namespace

FrameSink I_ExportSink(const ExportRequest&) { return {.open = Refuse}; }
