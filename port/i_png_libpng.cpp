// The picture encoded as an indexed PNG by libpng, in memory: its bytes as
// they are, the colour table as the palette.
#include "i_png.h"

#include <png.h>

bool I_EncodePng(const uint8_t* pixels, const DacEntry* palette, std::vector<uint8_t>* out,
                 std::string* error) {
	png_image image{};
	image.version = PNG_IMAGE_VERSION;
	image.width = kScreenW;
	image.height = kScreenH;
	image.format = PNG_FORMAT_RGB_COLORMAP;
	image.colormap_entries = 256;
	uint8_t colours[256 * 3];
	for (int i = 0; i < 256; i++) {
		colours[3 * i] = I_Widen6(palette[i].r);
		colours[3 * i + 1] = I_Widen6(palette[i].g);
		colours[3 * i + 2] = I_Widen6(palette[i].b);
	}
	// Room for the worst case, so one pass encodes it.
	png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
	out->resize(size);
	if (!png_image_write_to_memory(&image, out->data(), &size, 0, pixels, kScreenW, colours)) {
		*error = image.message;
		return false;
	}
	out->resize(size);
	return true;
}
