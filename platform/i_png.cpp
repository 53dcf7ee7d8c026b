// Indexed PNG files: the picture's bytes as they are, the colour table as
// the PNG palette.
#include "i_png.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Owns the file and both libpng structs, so every return from the writer releases whatever had
// been opened by then.
struct PngFile {
	FILE* file = nullptr;
	png_structp png = nullptr;
	png_infop info = nullptr;
	~PngFile() {
		// The info struct is still null when its creation failed, so libpng is then given no info
		// pointer to free.
		if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
		if (file) std::fclose(file);
	}
};

}  // namespace

bool I_WritePng(const std::string& path, const uint8_t* pixels, const DacEntry* palette,
                std::string* error) {
	PngFile out;
	out.file = std::fopen(path.c_str(), "wb");
	if (!out.file) {
		*error = "cannot write " + path + ": " + std::strerror(errno);
		return false;
	}
	out.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	if (out.png) out.info = png_create_info_struct(out.png);
	if (!out.png || !out.info) {
		*error = "cannot write " + path + ": out of memory";
		return false;
	}
	// An error inside any later libpng call jumps back here with a nonzero result. The handles are
	// set before this point and not reassigned after it, so the return still releases them.
	if (setjmp(png_jmpbuf(out.png))) {
		*error = "cannot write " + path + ": PNG encoding failed";
		return false;
	}
	png_init_io(out.png, out.file);
	png_set_IHDR(out.png, out.info, kScreenW, kScreenH, 8, PNG_COLOR_TYPE_PALETTE,
	             PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
	png_color colours[256];
	for (int i = 0; i < 256; i++)
		colours[i] = {I_Widen6(palette[i].r), I_Widen6(palette[i].g), I_Widen6(palette[i].b)};
	png_set_PLTE(out.png, out.info, colours, 256);
	png_write_info(out.png, out.info);
	for (int y = 0; y < kScreenH; y++)
		png_write_row(out.png, const_cast<png_bytep>(pixels + y * kScreenW));
	png_write_end(out.png, nullptr);
	// Buffered bytes may reach the disk only now, so a full disk can first show here; the
	// destructor ignores what fclose returns.
	if (std::fflush(out.file) != 0 || std::ferror(out.file)) {
		*error = "cannot write " + path + ": " + std::strerror(errno);
		return false;
	}
	return true;
}
