// A run exported to a video file, frame by frame, with FFmpeg's libraries
// (and a GIF writer of our own). The format comes from the file's extension:
//   .avi, .mkv   the lossless archive: the 320 x 200 indices and each
//                frame's palette (ZMBV), tagged 4:3
//   .mp4, .webm  for sharing: H.264 or VP9 in yuv420p, the picture as the
//                window shows it (4:3, tall pixels), 1600 x 1200 by default
//   .gif         the picture as recorded, 320 x 200 or blown up 2 or 3 times
// The file is written beside its target and renamed into place when the
// export is finished, so a failed or abandoned export leaves nothing.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "i_clock.h"
#include "i_video.h"

enum class ExportFormat { Avi, Matroska, Mp4, WebM, Gif };
// The formats for sharing: the picture as the window shows it, in colour.
inline bool I_IsSharingFormat(ExportFormat f) { return f == ExportFormat::Mp4 || f == ExportFormat::WebM; }

// What the command line asks for.
struct ExportRequest {
	std::string path;
	ExportFormat format = ExportFormat::Avi;
	int width = 0, height = 0;  // the video's picture
	int64_t from = 1;           // the first frame exported (frames count from 1)
	std::optional<int64_t> to;  // the last one; unset: the run's last
	bool operator==(const ExportRequest&) const = default;
};

// What an export is opened with.
struct ExportConfig {
	std::string path;
	ExportFormat format = ExportFormat::Avi;
	int width = 0, height = 0;
	int fps = kDefaultFps;
	// The frames expected, for the progress line; unset when unknown.
	std::optional<int64_t> frames;
	// A progress line on standard error (only ever when it is a terminal).
	bool progress = false;
};

// ---- The options ----------------------------------------------------------

// The format of a file name's extension (in either case); false when it has
// none of the five.
bool I_ExportFormatOf(const std::string& path, ExportFormat* format);
// The picture's size when --export-size does not say.
void I_DefaultExportSize(ExportFormat format, int* width, int* height);
// "WxH" (or with the multiplication sign); false with the reason otherwise.
bool I_ReadExportSize(const std::string& text, int* width, int* height, std::string* why);
// Whether the format can be written at that size; false with the reason.
bool I_CheckExportSize(ExportFormat format, int width, int height, std::string* why);

// ---- The export -----------------------------------------------------------

// Opens the temporary file and the encoder. False with "cannot write PATH:
// reason" (or the encoder's refusal).
bool I_OpenExport(const ExportConfig& config, std::string* error);
bool I_ExportOpen();
// One frame: 320 x 200 indices and the colour table they show.
bool I_ExportFrame(const uint8_t* pixels, const DacEntry* palette, std::string* error);
// Frames written so far.
int64_t I_ExportedFrames();
// Drains the encoder, finishes the file and renames it into place. On
// failure nothing is left behind.
bool I_FinishExport(std::string* error);
// Drops the export and its temporary file; safe when none is open.
void I_AbandonExport();

// The progress line: frames done of the expected ones, and how fast that
// is against the game's own clock.
std::string I_ExportProgressText(int64_t done, std::optional<int64_t> total, double seconds, int fps);
