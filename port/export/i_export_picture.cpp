#include "i_export_picture.h"

#include <algorithm>

#include "vid_scale.h"

namespace {

// Whole factors as far as they go: unlike the window's texture, a frame has
// no size limit to keep within.
constexpr int kMaxFactor = 100;

PictureBytes bytes = PictureBytes::Bgra;
// Where the picture lies in the frame, and its whole factors.
int pictureX = 0, pictureY = 0, pictureW = 0, pictureH = 0, factorX = 1, factorY = 1;

}  // namespace

void I_LayOutSharePicture(int width, int height, PictureBytes order, uint8_t* frame, int pitch) {
	bytes = order;
	for (int y = 0; y < height; y++) {
		auto* row = reinterpret_cast<uint32_t*>(frame + y * pitch);
		std::fill(row, row + width, 0xFF000000u);
	}
	VID_DestinationRect(width, height, false, &pictureX, &pictureY, &pictureW, &pictureH);
	VID_PrescaleFactors(pictureW, pictureH, kMaxFactor, &factorX, &factorY);
}

void I_DrawSharePicture(const uint8_t* pixels, const DacEntry* palette, uint8_t* frame, int pitch) {
	uint32_t colours[256];
	VID_ExpandPalette(palette, colours);
	// Red and blue change places; the smoothing mixes each byte alone.
	if (bytes == PictureBytes::Rgba)
		for (uint32_t& c : colours) c = (c & 0xFF00FF00u) | (c >> 16 & 0xFFu) | (c & 0xFFu) << 16;
	uint8_t* at = frame + pictureY * pitch + pictureX * 4;
	VID_ScaleScreen(pixels, colours, factorX, factorY, pictureW, pictureH, at, pitch);
}
