#include "i_overlay.h"

#include <string>

#include "i_font.h"
#include "i_video.h"

const std::vector<OverlayRect>& I_PausedText() {
	static const std::vector<OverlayRect> rects = [] {
		const std::string text = "PAUSED";
		const int width = static_cast<int>(text.size()) * 8 * kPausedScale;
		const int left = (kScreenW - width) / 2, top = (kScreenH - 8 * kPausedScale) / 2;
		std::vector<OverlayRect> out;
		for (size_t i = 0; i < text.size(); i++) {
			const uint8_t* glyph = I_Glyph(static_cast<uint8_t>(text[i]));
			for (int row = 0; row < 8; row++)
				// Each run of ink in the row is one rectangle.
				for (int x = 0; x < 8;) {
					if (!(glyph[row] & (0x80 >> x))) {
						x++;
						continue;
					}
					const int start = x;
					while (x < 8 && (glyph[row] & (0x80 >> x))) x++;
					const int px = left + (static_cast<int>(i) * 8 + start) * kPausedScale;
					out.push_back({px, top + row * kPausedScale, (x - start) * kPausedScale, kPausedScale});
				}
		}
		return out;
	}();
	return rects;
}
