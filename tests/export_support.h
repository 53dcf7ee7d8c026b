// Reading exported videos back for the tests: every frame decoded with
// FFmpeg's libraries, ffprobe's view of a file, and a GIF's own blocks read
// byte by byte.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "i_video.h"

// One decoded frame: 8-bit indices with a palette (pal8), or the luma plane
// of yuv420p, or 0xAARRGGBB colours (a decoded GIF).
struct DecodedFrame {
	int width = 0, height = 0;
	std::string format;            // FFmpeg's name: pal8, yuv420p, bgra
	std::vector<uint8_t> pixels;   // pal8: indices; yuv420p: luma
	std::vector<uint32_t> colours;  // pal8: the palette (256); bgra: the pixels
};

struct DecodedVideo {
	std::string codec;
	int width = 0, height = 0;
	int sarNum = 0, sarDen = 0;  // the stream's sample aspect
	int64_t frames = 0;
};

// Decodes the whole file, handing each frame (numbered from 0) to `each`;
// false with the reason when it cannot be read.
bool DecodeVideo(const std::string& path, DecodedVideo* video, std::string* error,
                 const std::function<void(int64_t, const DecodedFrame&)>& each);
// All the frames, for short videos.
std::vector<DecodedFrame> DecodeAll(const std::string& path, DecodedVideo* video, std::string* error);

// The digest of a decoded pal8 frame, as --frame-digests writes it.
std::string ArchiveDigest(const DecodedFrame& frame);

// --frame-digests' lines: the digest text by frame.
std::map<int64_t, std::string> ReadDigestLines(const std::string& path);

// ffprobe's entries for the first video stream and the file: codec_name,
// width, height, pix_fmt, sample_aspect_ratio, display_aspect_ratio,
// r_frame_rate, nb_read_frames, duration.
std::map<std::string, std::string> Probe(const std::string& path, std::string* error);

// A GIF's blocks as written.
struct GifFile {
	bool ok = false;
	int width = 0, height = 0;
	bool globalTable = false;
	int loops = -1;                 // the NETSCAPE loop count; -1: none
	std::vector<int> delays;        // hundredths, one per image
	std::vector<bool> localTables;  // one per image
};
GifFile ReadGif(const std::string& path);

// The BT.709 luma (limited range) of an 8-bit colour, as yuv420p holds it.
double Luma709(uint32_t rgb);

// The luma PSNR of a video for sharing against the exact pictures it was
// made from: an archive of the same frames, drawn as the export draws them.
// 0 with the reason when either cannot be read or their frames differ in
// number.
double SharePsnr(const std::string& archive, const std::string& video, std::string* error);
