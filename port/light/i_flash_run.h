// The flash report's part in a run: the pictures shown measured from each
// beginning of the run, and at its end the report written whole to a file,
// with its summary line on standard output.
#pragma once
#include <string>

#include "i_frame_sink.h"

// --flash-report as a run's sink. The file must be one the end can write:
// a regular file or none, in a folder that takes new files; otherwise the
// start fails with "cannot write PATH: reason". A summary that standard
// output refuses (a full disk, a pipe whose reader went) fails the end too,
// the report being written all the same.
FrameSink I_FlashReportSink(const std::string& path);
