// The export's options: the format by the file's extension, the sizes
// each format can take, and the quality settings of the videos for
// sharing, which the page's encoder reads too.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <span>

#include "i_export.h"
#include "i_number.h"
#include "i_text.h"

namespace {

// The two qualities of each format for sharing.
//
// Share: 960 x 720 is 3 x 4 times the screen, the last stretch down to 3.6
// smoothed as the window smooths it. The cap is a guarantee: libx264's rate
// buffer lets 30 s hold at most 30 s of the maxrate and one buffer, 1800
// kbit/s and 3600 kbit, 7.2 MB, whatever is played. libvpx keeps to its
// target on average, within a few per cent on the busiest play, so 1700
// kbit/s (6.4 MB in 30 s) leaves it the same room. Below the cap the
// quality decides: most games never reach it. VP9 at crf 34 measures
// better than H.264 at crf 23, in fewer bytes.
//
// High: the blocks of 5 x 6 pixels with nothing smoothed, at a quality
// that loses far less than yuv420p's halved colour already does (a luma
// PSNR of 47 dB on a golden game); VP9's crf 15 measures better than
// H.264's crf 16 there too, in fewer bytes.
// Golden games take H.264 6 to 11 Mbit/s there, the hostile script 15.
//
// The speeds: libx264's medium preset and libvpx's good-quality mode at
// its fastest, cpu-used 5 (its real-time mode is made for calls, not for
// files). libvpx 1.12 splits rows between threads in that mode only below
// cpu-used 5: there 4 is about a fifth faster on the wall but a tenth
// larger at a lower PSNR.
constexpr ShareSettings kShareSettings[] = {
    {ExportFormat::Mp4, ExportQuality::Share, 960, 720, 23, 1800, 3600, "medium", 1800},
    {ExportFormat::WebM, ExportQuality::Share, 960, 720, 34, 1700, 0, "5", 1700},
    {ExportFormat::Mp4, ExportQuality::High, 1600, 1200, 16, 0, 0, "medium", 12000},
    {ExportFormat::WebM, ExportQuality::High, 1600, 1200, 15, 0, 0, "5", 12000},
};

const char* const kQualityNames[] = {"share", "high"};

// The smallest level that holds a picture of that many units (H.264's
// macroblocks, VP9's luma samples) at that many a second; the last when
// none does.
struct Level {
	int number;
	int64_t perSecond, perPicture;
};

constexpr Level kH264Levels[] = {
    {10, 1485, 99},         {11, 3000, 396},         {12, 6000, 396},        {13, 11880, 396},
    {21, 19800, 792},       {22, 20250, 1620},       {30, 40500, 1620},      {31, 108000, 3600},
    {32, 216000, 5120},     {40, 245760, 8192},      {42, 522240, 8704},     {50, 589824, 22080},
    {51, 983040, 36864},    {52, 2073600, 36864},    {60, 4177920, 139264},  {61, 8355840, 139264},
    {62, 16711680, 139264},
};
constexpr Level kVp9Levels[] = {
    {10, 829440, 36864},          {11, 2764800, 73728},         {20, 4608000, 122880},
    {21, 9216000, 245760},        {30, 20736000, 552960},       {31, 36864000, 983040},
    {40, 83558400, 2228224},      {41, 160432128, 2228224},     {50, 311951360, 8912896},
    {51, 588251136, 8912896},     {52, 1176502272, 8912896},    {60, 1176502272, 35651584},
    {61, 2353004544, 35651584},   {62, 4706009088, 35651584},
};

int LevelFor(std::span<const Level> levels, int64_t perPicture, int fps) {
	for (const Level& level : levels)
		if (perPicture <= level.perPicture && perPicture * fps <= level.perSecond) return level.number;
	return levels.back().number;
}

// The largest picture for sharing: 8K, as far as H.264's levels reach.
constexpr int kMaxShareW = 7680, kMaxShareH = 4320;

const struct {
	const char* extension;
	ExportFormat format;
} kExtensions[] = {
    {".avi", ExportFormat::Avi}, {".mkv", ExportFormat::Matroska}, {".mp4", ExportFormat::Mp4},
    {".webm", ExportFormat::WebM}, {".gif", ExportFormat::Gif},
};

}  // namespace

bool I_ExportFormatOf(const std::string& path, ExportFormat* format) {
	const std::string lower = I_Lower(path);
	const size_t slash = lower.rfind('/');
	const size_t name = slash == std::string::npos ? 0 : slash + 1;
	for (const auto& known : kExtensions) {
		const std::string_view extension = known.extension;
		if (lower.size() > name + extension.size() &&
		    lower.compare(lower.size() - extension.size(), extension.size(), extension) == 0) {
			*format = known.format;
			return true;
		}
	}
	return false;
}

void I_DefaultExportSize(ExportFormat format, ExportQuality quality, int* width, int* height) {
	if (I_IsSharingFormat(format)) {
		const ShareSettings& settings = I_ShareSettings(format, quality);
		*width = settings.width;
		*height = settings.height;
		return;
	}
	*width = kScreenW;
	*height = kScreenH;
}

const ShareSettings& I_ShareSettings(ExportFormat format, ExportQuality quality) {
	for (const ShareSettings& settings : kShareSettings)
		if (settings.format == format && settings.quality == quality) return settings;
	return kShareSettings[0];  // not a format for sharing: never asked
}

bool I_ExportQualityNamed(std::string_view name, ExportQuality* quality) {
	for (size_t i = 0; i < std::size(kQualityNames); i++)
		if (name == kQualityNames[i]) {
			*quality = static_cast<ExportQuality>(i);
			return true;
		}
	return false;
}

const char* I_ExportQualityName(ExportQuality quality) { return kQualityNames[static_cast<size_t>(quality)]; }

std::string I_WebCodecString(ExportFormat format, int width, int height, int fps) {
	const bool vp9 = format == ExportFormat::WebM;
	const int64_t units = vp9 ? int64_t{width} * height : int64_t{(width + 15) / 16} * ((height + 15) / 16);
	char text[32];
	std::snprintf(text, sizeof text, vp9 ? "vp09.00.%02d.08" : "avc1.6400%02X",
	              LevelFor(vp9 ? std::span<const Level>(kVp9Levels) : kH264Levels, units, fps));
	return text;
}

std::string I_ClipSettingsJson(int fps) {
	char json[1024];
	int at = std::snprintf(json, sizeof json, "{\"fps\":%d,\"keyFrameInterval\":%d,\"clips\":[", fps,
	                       kShareKeyFrameSeconds * fps);
	for (const ShareSettings& s : kShareSettings)
		at += std::snprintf(json + at, sizeof json - size_t(at),
		                    "%s{\"format\":\"%s\",\"quality\":\"%s\",\"width\":%d,\"height\":%d,\"codec\":\"%s\","
		                    "\"bitrateMode\":\"%s\",\"bitrate\":%lld,\"quantizer\":%d}",
		                    &s == kShareSettings ? "" : ",", s.format == ExportFormat::Mp4 ? "mp4" : "webm",
		                    I_ExportQualityName(s.quality), s.width, s.height,
		                    I_WebCodecString(s.format, s.width, s.height, fps).c_str(),
		                    s.kbps ? "variable" : "quantizer", static_cast<long long>(s.pageKbps) * 1000, s.crf);
	return std::string(json, size_t(at)) + "]}";
}

bool I_ReadExportSize(const std::string& text, int* width, int* height, std::string* why) {
	size_t split = text.find_first_of("xX");
	size_t after = split + 1;
	if (split == std::string::npos) {
		split = text.find("\xC3\x97");  // U+00D7, the multiplication sign
		after = split + 2;
	}
	int64_t w = 0, h = 0;
	std::string ignored;
	if (split == std::string::npos || !I_ReadNumber(text.substr(0, split), 1, 65535, &w, &ignored) ||
	    !I_ReadNumber(text.substr(after), 1, 65535, &h, &ignored)) {
		*why = I_Quoted(text) + " is not WIDTHxHEIGHT";
		return false;
	}
	*width = static_cast<int>(w);
	*height = static_cast<int>(h);
	return true;
}

bool I_CheckExportSize(ExportFormat format, int width, int height, std::string* why) {
	const std::string size = std::to_string(width) + "x" + std::to_string(height);
	switch (format) {
	case ExportFormat::Avi:
	case ExportFormat::Matroska:
		if (width == kScreenW && height == kScreenH) return true;
		*why = size + ": the archive is the picture as recorded, 320x200";
		return false;
	case ExportFormat::Gif:
		for (int k = 1; k <= 3; k++)
			if (width == k * kScreenW && height == k * kScreenH) return true;
		*why = size + ": a GIF is 320x200, 640x400 or 960x600";
		return false;
	case ExportFormat::Mp4:
	case ExportFormat::WebM:
		if (width < kScreenW || height < 240 || width > kMaxShareW || height > kMaxShareH) {
			*why = size + ": the video is 320x240 to " + std::to_string(kMaxShareW) + "x" +
			       std::to_string(kMaxShareH);
			return false;
		}
		if (width % 2 || height % 2) {
			*why = size + ": yuv420p needs an even width and height";
			return false;
		}
		return true;
	}
	return false;
}
