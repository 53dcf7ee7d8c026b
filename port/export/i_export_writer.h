// The export's writers behind one table of functions: FFmpeg's containers
// and codecs (i_export_av.cpp), or in the page its encoder's
// (i_export_web.cpp), and the GIF writer (i_export_gif.cpp). The export
// (i_export.cpp) owns the file; a writer only fills it.
#pragma once
#include <cstdint>
#include <string>

#include "i_export.h"

struct ExportWriter {
	// Starts writing to fd, an empty file of its own, which path names while
	// it is written. why says, without the file's name, what went wrong: the
	// system's reason or the encoder's.
	bool (*open)(const ExportConfig& config, int fd, const std::string& path, std::string* why);
	bool (*frame)(const uint8_t* pixels, const DacEntry* palette, std::string* why);
	// Writes out all that is held back and ends the file.
	bool (*finish)(std::string* why);
	// Lets go of everything; safe when not open.
	void (*close)();
	// False for the page's videos: its own encoder makes the file, and
	// open's fd is -1.
	bool writesFile = true;
};

// The writer of a format, as the edition has them: natively FFmpeg's
// (i_export_av.cpp) and the GIF writer; in the page its encoder's for .mp4
// and .webm and the GIF writer, each telling the page of every frame
// (i_export_web.cpp).
const ExportWriter& I_ExportWriter(ExportFormat format);
// .gif, the same in both.
const ExportWriter& I_GifWriter();

// The progress line on a terminal when config.progress asks for it
// (i_export_progress.cpp); the page has none, its writers telling it of
// every frame instead (i_export_web.cpp). done frames are in; last: the
// export is finished, and the line says how many there were.
void I_StartExportProgress(const ExportConfig& config);
void I_ShowExportProgress(int64_t done, bool last);
// The line ends where it is, for an export dropped.
void I_EndExportProgress();
