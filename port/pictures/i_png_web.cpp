// Indexed PNG files in the browser: the page's own encoder (vid_web.js, the
// one F12 uses) compresses with the browser's deflate, so the page needs no
// PNG library. The picture is the same as natively: its bytes as they are,
// the colour table as the palette.
#include <cstdlib>

#include "i_png.h"

extern "C" {
// vid_web.js: waits for the browser's encoder; false when it failed, with
// its reason in the buffer.
int web_encode_png(const uint8_t* pixels, const DacEntry* palette, int large, uint8_t** out, int* size,
                   char* reason, int reasonSize);
}

bool I_EncodePng(const uint8_t* pixels, const DacEntry* palette, PictureSize size, std::vector<uint8_t>* out,
                 std::string* error) {
	uint8_t* data = nullptr;
	int bytes = 0;
	char reason[200] = "";
	if (!web_encode_png(pixels, palette, size == PictureSize::k1600x1200, &data, &bytes, reason, sizeof reason)) {
		*error = reason;
		return false;
	}
	out->assign(data, data + bytes);
	std::free(data);
	return true;
}
