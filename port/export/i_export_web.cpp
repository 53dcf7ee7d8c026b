// The page's export. The page makes a clip by running a fresh program
// unpaced, as a seek does:
//   --headless --script FILE --export clip.gif|clip.mp4|clip.webm
//   [--last S | --from F --to G] [--export-quality share|high]
// and hears of every frame through two imports (clip_web.js), both of them
// Asyncify's: each may wait for the page, which in the meantime shows the
// progress, feeds its encoder and lets the browser draw.
//
//   int clip_web_frame(int frame, int frames, const uint8_t* rgba, int width,
//                      int height, int fps, char* reason, int reasonSize)
//     Frame number `frame` of the clip (from 1) of `frames` expected (0 when
//     unknown; the run may end sooner, at a game over). For .mp4 and .webm,
//     rgba is the picture for sharing, width x height, 4 bytes a pixel, rows
//     width * 4 apart, the same as the native export encodes
//     (i_export_picture.h): the page copies it into a VideoFrame (format
//     "RGBA", timestamp (frame - 1) / fps s, duration 1 / fps s) before it
//     returns, as the memory is the next frame's. For a .gif rgba is null
//     (width and height are the GIF's): the program writes the GIF itself,
//     and the page only shows the progress. Returns 1 to go on; 0 to stop, with
//     the reason (a cancel, the encoder's error) in reason, at most
//     reasonSize bytes with its NUL: the export is dropped and the program
//     ends with status 1 and "cannot write clip.mp4: REASON".
//
//   int clip_web_end(int frames, int finished, char* reason, int reasonSize)
//     The clip's end. finished 1: all `frames` are in; the page flushes its
//     encoder and its muxer and returns 1, or 0 with the reason as above.
//     finished 0: the export was dropped (a failure, a signal, a cancel);
//     the page lets go of what it made, and the return is not read.
//
// Once main has returned 0, a .gif is in the program's file system under
// its name, byte for byte what the native --export writes; a video leaves
// no file there. Any other status: no clip, and the program has said why.
//
// The encoder's settings are braxomel_clip_settings(fps)'s (program/page.cpp), JSON (fps is
// the clip's, as its first frame gives it; the page may ask then):
//   {"fps":35,"keyFrameInterval":175,"clips":[{"format":"mp4",
//    "quality":"share","width":960,"height":720,"codec":"avc1.64001F",
//    "bitrateMode":"variable","bitrate":1800000,"quantizer":23}, ...]}
// For WebCodecs: VideoEncoder.configure({codec, width, height, framerate:
// fps, latencyMode: "quality", bitrateMode, bitrate}). "variable" is the
// share quality's: its bitrate is the cap that keeps 30 s within 8 MB.
// "quantizer" is the high quality's: each frame's encode() options carry
// the quantizer ({avc: {quantizer}} 0 to 51, {vp9: {quantizer}} 0 to 63);
// where VideoEncoder.isConfigSupported refuses it (Chromium's H.264 does),
// "variable" at the bitrate given. keyFrame: true on the first frame and
// every keyFrameInterval frames after it.
#include <emscripten.h>

#include <algorithm>
#include <vector>

#include "i_export_picture.h"
#include "i_export_writer.h"

extern "C" {
int clip_web_frame(int frame, int frames, const uint8_t* rgba, int width, int height, int fps, char* reason,
                   int reasonSize);
int clip_web_end(int frames, int finished, char* reason, int reasonSize);
}

namespace {

ExportConfig config;
const ExportWriter* inner = nullptr;  // the GIF writer, for a .gif
std::vector<uint8_t> picture;         // the picture for sharing, RGBA
int64_t taken = 0;
bool open = false;
char reason[256];

int Count(std::optional<int64_t> frames) {
	return frames ? static_cast<int>(std::clamp<int64_t>(*frames, 0, INT32_MAX)) : 0;
}

bool Refused(std::string* why) {
	*why = reason[0] ? reason : "the page stopped the clip";
	return false;
}

bool Open(const ExportConfig& newConfig, int fd, const std::string& path, std::string* why) {
	config = newConfig;
	taken = 0;
	open = true;
	reason[0] = 0;
	inner = config.format == ExportFormat::Gif ? &I_GifWriter() : nullptr;
	if (inner) return inner->open(config, fd, path, why);
	if (!I_IsSharingFormat(config.format)) {
		*why = "the page makes no archive: a clip is .mp4, .webm or .gif";
		return false;
	}
	picture.assign(size_t(config.width) * size_t(config.height) * 4, 0);
	I_LayOutSharePicture(config.width, config.height, PictureBytes::Rgba, picture.data(), config.width * 4);
	return true;
}

bool Frame(const uint8_t* pixels, const DacEntry* palette, std::string* why) {
	if (inner && !inner->frame(pixels, palette, why)) return false;
	const uint8_t* rgba = nullptr;
	if (!inner) {
		I_DrawSharePicture(pixels, palette, picture.data(), config.width * 4);
		rgba = picture.data();
	}
	taken++;
	reason[0] = 0;
	if (!clip_web_frame(Count(taken), Count(config.frames), rgba, config.width, config.height, config.fps, reason,
	                    sizeof reason))
		return Refused(why);
	return true;
}

bool Finish(std::string* why) {
	if (inner && !inner->finish(why)) return false;
	open = false;
	reason[0] = 0;
	if (!clip_web_end(Count(taken), 1, reason, sizeof reason)) return Refused(why);
	return true;
}

void Close() {
	if (open) clip_web_end(Count(taken), 0, reason, sizeof reason);
	open = false;
	if (inner) inner->close();
	inner = nullptr;
	picture.clear();
	picture.shrink_to_fit();
}

}  // namespace

const ExportWriter& I_ExportWriter(ExportFormat format) {
	// A GIF's file is the program's; the videos' the page's encoder makes.
	static const ExportWriter gif{Open, Frame, Finish, Close, true};
	static const ExportWriter video{Open, Frame, Finish, Close, false};
	return format == ExportFormat::Gif ? gif : video;
}

// The page hears of every frame from the writers above: no line.
void I_StartExportProgress(const ExportConfig&) {}
void I_ShowExportProgress(int64_t, bool) {}
void I_EndExportProgress() {}
