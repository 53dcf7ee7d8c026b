// Pictures as indexed PNG files, encoded here for the program and the page
// alike, so that a picture is the same file in both: the screen's bytes as
// they are, the colour table as the palette, the pixels' shape in a pHYs
// chunk, and the rows compressed by our own DEFLATE, quickly, since F12
// takes its picture between two frames.
#include "i_png.h"

#include <array>
#include <cstring>

#include "i_deflate.h"
#include "i_file.h"

namespace {

constexpr std::array<uint32_t, 256> CrcTable() {
	std::array<uint32_t, 256> table{};
	for (uint32_t n = 0; n < 256; n++) {
		uint32_t c = n;
		for (int k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
		table[n] = c;
	}
	return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = CrcTable();

// The CRC-32 that each chunk ends with, over its type and data.
uint32_t Crc32(const uint8_t* bytes, size_t size) {
	uint32_t crc = 0xFFFFFFFFu;
	for (size_t i = 0; i < size; i++) crc = kCrcTable[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
	return crc ^ 0xFFFFFFFFu;
}

// The zlib stream's check of what it holds.
uint32_t Adler32(std::string_view bytes) {
	uint32_t a = 1, b = 0;
	// Sums reduced once in 5552 bytes, the most before b could overflow.
	for (size_t at = 0; at < bytes.size(); at += 5552) {
		const size_t end = std::min(bytes.size(), at + 5552);
		for (size_t i = at; i < end; i++) {
			a += static_cast<uint8_t>(bytes[i]);
			b += a;
		}
		a %= 65521;
		b %= 65521;
	}
	return b << 16 | a;
}

void PutWord(std::vector<uint8_t>* out, uint32_t word) {
	for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<uint8_t>(word >> shift));
}

void PutChunk(std::vector<uint8_t>* png, const char (&type)[5], const std::vector<uint8_t>& data) {
	PutWord(png, static_cast<uint32_t>(data.size()));
	const size_t start = png->size();
	png->insert(png->end(), type, type + 4);
	png->insert(png->end(), data.begin(), data.end());
	PutWord(png, Crc32(png->data() + start, png->size() - start));
}

}  // namespace

std::vector<uint8_t> I_EncodePng(const uint8_t* pixels, const DacEntry* palette, PictureSize size) {
	const bool large = size == PictureSize::k1600x1200;
	const int across = large ? 5 : 1, down = large ? 6 : 1;
	const int width = across * kScreenW, height = down * kScreenH;
	// Each row: its filter (none), then its pixels, each blown up to a block
	// when large.
	const size_t rowBytes = static_cast<size_t>(width) + 1;
	std::string rows(rowBytes * height, '\0');
	for (int y = 0; y < height; y++) {
		char* row = rows.data() + rowBytes * y;
		if (y % down) {
			std::memcpy(row, row - rowBytes, rowBytes);
			continue;
		}
		const uint8_t* screen = pixels + (y / down) * kScreenW;
		for (int x = 0; x < kScreenW; x++) std::memset(row + 1 + x * across, screen[x], across);
	}
	// A zlib stream: its header (a 32 KiB window, made quickly), the raw
	// DEFLATE, the check.
	std::vector<uint8_t> stream = {0x78, 0x5E};
	const std::string deflated = I_Deflate(rows, DeflateEffort::kQuick);
	stream.insert(stream.end(), deflated.begin(), deflated.end());
	PutWord(&stream, Adler32(rows));

	std::vector<uint8_t> header;
	PutWord(&header, static_cast<uint32_t>(width));
	PutWord(&header, static_cast<uint32_t>(height));
	header.insert(header.end(), {8, 3, 0, 0, 0});  // 8-bit indices, deflated, filtered per row, not interlaced
	// The pixels' shape as pixels a unit across and down, the unit unknown:
	// the shape alone. Pixels 5 wide to 6 tall are 6 a unit across to 5
	// down; the blocks are square.
	std::vector<uint8_t> shape;
	PutWord(&shape, large ? 1 : 6);
	PutWord(&shape, large ? 1 : 5);
	shape.push_back(0);
	std::vector<uint8_t> colours;
	for (int i = 0; i < 256; i++)
		colours.insert(colours.end(), {I_Widen6(palette[i].r), I_Widen6(palette[i].g), I_Widen6(palette[i].b)});

	std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
	PutChunk(&png, "IHDR", header);
	PutChunk(&png, "pHYs", shape);
	PutChunk(&png, "sRGB", {0});  // the colours as a screen shows them
	PutChunk(&png, "PLTE", colours);
	PutChunk(&png, "IDAT", stream);
	PutChunk(&png, "IEND", {});
	return png;
}

bool I_WritePng(const std::string& path, const uint8_t* pixels, const DacEntry* palette, PictureSize size,
                std::string* error) {
	const std::vector<uint8_t> png = I_EncodePng(pixels, palette, size);
	return I_WriteFileAtomically(path, png.data(), png.size(), error);
}
