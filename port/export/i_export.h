// A run exported to a video file, frame by frame, with FFmpeg's libraries
// (and a GIF writer of our own). The format comes from the file's extension:
//   .avi, .mkv   the lossless archive: the 320 x 200 indices and each
//                frame's palette (ZMBV), tagged 4:3
//   .mp4, .webm  for sharing: H.264 or VP9 in yuv420p, the picture as the
//                window shows it (4:3, tall pixels), at a quality
//                (ExportQuality) that sets its default size
//   .gif         the picture as recorded, 320 x 200 or blown up 2 or 3
//                times, every frame or every second one
// The file is written beside its target and renamed into place when the
// export is finished, so a failed or abandoned export leaves nothing.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "i_clock.h"
#include "i_video.h"

enum class ExportFormat { Avi, Matroska, Mp4, WebM, Gif };
// The formats for sharing: the picture as the window shows it, in colour.
inline bool I_IsSharingFormat(ExportFormat f) { return f == ExportFormat::Mp4 || f == ExportFormat::WebM; }

// The videos for sharing come at two qualities:
//   Share  960 x 720, capped so that 30 s of the busiest play stay within
//          8 MB: a clip to send or post
//   High   1600 x 1200, each screen pixel 5 x 6, near lossless, uncapped
enum class ExportQuality { Share, High };

// What the command line asks for.
struct ExportRequest {
	std::string path;
	ExportFormat format = ExportFormat::Avi;
	ExportQuality quality = ExportQuality::Share;
	int width = 0, height = 0;    // the video's picture
	int64_t from = 1;             // the first frame exported (frames count from 1)
	std::optional<int64_t> to;    // the last one; unset: the run's last
	std::optional<int64_t> last;  // seconds: the range is as long, up to its last frame
	bool halfRate = false;        // a GIF of every second frame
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
	ExportQuality quality = ExportQuality::Share;
	bool halfRate = false;
};

// ---- The quality settings -------------------------------------------------

// One format at one quality: the encoder's settings, which the page's
// encoder follows too (I_ClipSettingsJson).
struct ShareSettings {
	ExportFormat format;
	ExportQuality quality;
	int width, height;  // the default picture
	int crf;            // libx264's or libvpx-vp9's constant quality
	int kbps;           // the cap: libx264's maxrate, libvpx's target; 0: none
	int bufferKbits;    // libx264's rate buffer (VBV); 0: none
	const char* speed;  // libx264's preset, or libvpx's cpu-used
	// The page's encoder's bitrate: the cap, or without one what the
	// busiest play takes at this quality, for an encoder that holds no
	// constant quantizer (Chromium's H.264).
	int pageKbps;
};
// A key frame this often: a player that seeks decodes at most that far.
constexpr int kShareKeyFrameSeconds = 5;

const ShareSettings& I_ShareSettings(ExportFormat format, ExportQuality quality);
// "share" or "high"; false when the name is neither.
bool I_ExportQualityNamed(std::string_view name, ExportQuality* quality);
const char* I_ExportQualityName(ExportQuality quality);
// The codec string a browser's encoder (WebCodecs) takes for the format at
// that size and rate: H.264 High or VP9 profile 0, at the level they need.
std::string I_WebCodecString(ExportFormat format, int width, int height, int fps);
// The settings of every format and quality as JSON, for the page's encoder
// at fps: what i_export_web.cpp's braxomel_clip_settings gives the page.
std::string I_ClipSettingsJson(int fps);

// ---- The options ----------------------------------------------------------

// The format of a file name's extension (in either case); false when it has
// none of the five.
bool I_ExportFormatOf(const std::string& path, ExportFormat* format);
// The picture's size when --export-size does not say.
void I_DefaultExportSize(ExportFormat format, ExportQuality quality, int* width, int* height);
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
