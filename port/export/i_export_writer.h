// The export's writers behind one table of functions: FFmpeg's containers
// and codecs (i_export_av.cpp) and the GIF writer (i_export_gif.cpp). The
// export (i_export.cpp) owns the file; a writer only fills it.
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
};

// .avi, .mkv, .mp4 and .webm.
const ExportWriter& I_VideoWriter();
// .gif.
const ExportWriter& I_GifWriter();
