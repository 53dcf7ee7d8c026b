// The export's file; the writers fill it, and the progress line follows it
// (i_export_writer.h).
#include "i_export.h"

#include "i_export_writer.h"
#include "i_file.h"

namespace {

// Holds the single export in progress and hands each step to the writer chosen by its format; a
// non-null writer means an export is open. Opening comes first, then frames, then finishing, and a
// writer's refusal at any step abandons the whole export.
ExportConfig config;
const ExportWriter* writer = nullptr;
BesideFile file;
int64_t exported = 0;

bool Fail(const std::string& why, std::string* error) {
	*error = I_CannotWrite(config.path, why);
	I_AbandonExport();
	return false;
}

}  // namespace

bool I_OpenExport(const ExportConfig& newConfig, std::string* error) {
	I_AbandonExport();
	config = newConfig;
	exported = 0;
	writer = &I_ExportWriter(config.format);
	if (writer->writesFile && !I_OpenBeside(config.path, &file, error)) {
		// Fail is not used here: the error is already set, and close must not run on a writer that
		// never opened.
		writer = nullptr;
		return false;
	}
	std::string why;
	// A writer may open its file again by name (the MP4's index moved to its
	// front).
	const std::string name = writer->writesFile ? I_BesideName(file) : config.path;
	if (!writer->open(config, writer->writesFile ? file.fd : -1, name, &why)) return Fail(why, error);
	I_StartExportProgress(config);
	return true;
}

bool I_ExportOpen() { return writer != nullptr; }

bool I_ExportFrame(const uint8_t* pixels, const DacEntry* palette, std::string* error) {
	if (!writer) return Fail("no export is open", error);
	std::string why;
	if (!writer->frame(pixels, palette, &why)) return Fail(why, error);
	exported++;
	I_ShowExportProgress(exported, false);
	return true;
}

// Neither finishing nor abandoning resets the count, so it can be read until the next open.
int64_t I_ExportedFrames() { return exported; }

bool I_FinishExport(std::string* error) {
	if (!writer) return Fail("no export is open", error);
	std::string why;
	if (!writer->finish(&why)) return Fail(why, error);
	I_ShowExportProgress(exported, true);
	// Read before writer is cleared; the writer lets go of the descriptor before the file is
	// committed.
	const bool written = writer->writesFile;
	writer->close();
	writer = nullptr;
	return !written || I_CommitBeside(&file, error);
}

void I_AbandonExport() {
	I_EndExportProgress();
	if (writer) writer->close();
	writer = nullptr;
	I_DiscardBeside(&file);
}
