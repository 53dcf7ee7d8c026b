// The export's options: the format by the file's extension, and the sizes
// each format can take.
#include "i_export.h"
#include "i_number.h"
#include "i_text.h"

namespace {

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

void I_DefaultExportSize(ExportFormat format, int* width, int* height) {
	const bool sharing = I_IsSharingFormat(format);
	// The window's picture at 5 x 6: 4:3, every pixel 5 wide and 6 tall.
	*width = sharing ? 5 * kScreenW : kScreenW;
	*height = sharing ? 6 * kScreenH : kScreenH;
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
