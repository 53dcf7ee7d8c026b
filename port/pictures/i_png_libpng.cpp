// The picture encoded as an indexed PNG by libpng, in memory: its bytes as
// they are, the colour table as the palette, and the pixels' shape in a
// pHYs chunk (which libpng's simple writer has no way to add, so it is put
// in after the header).
#include "i_png.h"

#include <png.h>
#include <zlib.h>

#include <array>

namespace {

void PutWord(std::vector<uint8_t>* out, uint32_t word) {
	for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<uint8_t>(word >> shift));
}

// The pixels' shape as pixels a unit across and down, the unit unknown: the
// shape alone.
void InsertShape(std::vector<uint8_t>* png, uint32_t across, uint32_t down) {
	std::vector<uint8_t> chunk;
	PutWord(&chunk, 9);
	for (const char c : {'p', 'H', 'Y', 's'}) chunk.push_back(static_cast<uint8_t>(c));
	PutWord(&chunk, across);
	PutWord(&chunk, down);
	chunk.push_back(0);
	PutWord(&chunk, static_cast<uint32_t>(crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4))));
	// The signature (8 bytes), then IHDR: its length, type, 13 bytes and CRC.
	constexpr size_t kAfterHeader = 8 + 4 + 4 + 13 + 4;
	png->insert(png->begin() + kAfterHeader, chunk.begin(), chunk.end());
}

}  // namespace

bool I_EncodePng(const uint8_t* pixels, const DacEntry* palette, PictureSize size, std::vector<uint8_t>* out,
                 std::string* error) {
	const bool large = size == PictureSize::k1600x1200;
	const int width = large ? 5 * kScreenW : kScreenW, height = large ? 6 * kScreenH : kScreenH;
	std::vector<uint8_t> blocks;
	if (large) {
		blocks.resize(static_cast<size_t>(width) * height);
		for (int y = 0; y < height; y++)
			for (int x = 0; x < width; x++) blocks[static_cast<size_t>(y) * width + x] = pixels[(y / 6) * kScreenW + x / 5];
	}
	png_image image{};
	image.version = PNG_IMAGE_VERSION;
	image.width = static_cast<png_uint_32>(width);
	image.height = static_cast<png_uint_32>(height);
	image.format = PNG_FORMAT_RGB_COLORMAP;
	image.colormap_entries = 256;
	uint8_t colours[256 * 3];
	for (int i = 0; i < 256; i++) {
		colours[3 * i] = I_Widen6(palette[i].r);
		colours[3 * i + 1] = I_Widen6(palette[i].g);
		colours[3 * i + 2] = I_Widen6(palette[i].b);
	}
	// Room for the worst case, so one pass encodes it.
	png_alloc_size_t bytes = PNG_IMAGE_PNG_SIZE_MAX(image);
	out->resize(bytes);
	if (!png_image_write_to_memory(&image, out->data(), &bytes, 0, large ? blocks.data() : pixels, width, colours)) {
		*error = image.message;
		return false;
	}
	out->resize(bytes);
	// Pixels 5 wide to 6 tall are 6 a unit across to 5 down; the blocks are
	// square already.
	if (large) InsertShape(out, 1, 1);
	else InsertShape(out, 6, 5);
	return true;
}
