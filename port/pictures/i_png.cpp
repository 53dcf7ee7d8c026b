// Pictures written whole or not at all, whichever encoder the build has
// (libpng natively, the browser's own in the page).
#include "i_png.h"

#include "i_file.h"

bool I_WritePng(const std::string& path, const uint8_t* pixels, const DacEntry* palette, PictureSize size,
                std::string* error) {
	std::vector<uint8_t> encoded;
	if (!I_EncodePng(pixels, palette, size, &encoded, error)) {
		*error = I_CannotWrite(path, *error);
		return false;
	}
	return I_WriteFileAtomically(path, encoded.data(), encoded.size(), error);
}
