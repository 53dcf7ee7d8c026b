/*
 * Turns the port's view into a flat list of coloured rectangles in the picture's pixels, which a
 * display fills from first to last. Later shapes cover earlier ones, so each dark band goes in
 * before the text on it. All text becomes rectangles through AddText, and a note is first broken
 * by I_NoteLines. Only the "PAUSED" rectangles are kept between calls; a view with nothing to show
 * gives an empty list.
 */
#include "i_overlay.h"

#include <algorithm>

#include "i_font.h"
#include "i_video.h"

namespace {

// The ink of a line of text as rectangles: each run of glyph pixels in a
// row is one, every pixel scale times the picture's.
void AddText(const std::string& text, int left, int top, int scale, std::vector<OverlayRect>* out) {
	for (size_t i = 0; i < text.size(); i++) {
		// Through uint8_t, as a plain char may be signed and a byte above 127 would become a
		// negative glyph number.
		const uint8_t* glyph = I_Glyph(static_cast<uint8_t>(text[i]));
		for (int row = 0; row < 8; row++)
			for (int x = 0; x < 8;) {
				if (!(glyph[row] & (0x80 >> x))) {
					x++;
					continue;
				}
				const int start = x;
				while (x < 8 && (glyph[row] & (0x80 >> x))) x++;
				// At scale 3, a run over x 2 to 5 in the second character starts at left + (8 + 2)
				// * 3 = left + 30 and is 12 wide, 3 high.
				const int px = left + (static_cast<int>(i) * 8 + start) * scale;
				out->push_back({px, top + row * scale, (x - start) * scale, scale});
			}
	}
}

}  // namespace

std::vector<std::string> I_NoteLines(const std::string& note) {
	std::vector<std::string> lines;
	size_t at = 0;
	while (at < note.size() && static_cast<int>(lines.size()) < kNoteLines) {
		size_t end = at + kNoteColumns;
		if (end < note.size()) {
			// Between words, unless one word fills the line alone.
			const size_t space = note.rfind(' ', end);
			// The search includes index end itself, so a word ending exactly at column 38 still
			// fits whole.
			if (space != std::string::npos && space > at) end = space;
		}
		lines.push_back(note.substr(at, std::min(end, note.size()) - at));
		at = std::min(end, note.size());
		while (at < note.size() && note[at] == ' ') at++;
	}
	if (at < note.size()) {
		// Text is left over only when the loop stopped at kNoteLines, so there is a last line; cut
		// to 35 characters, it holds the dots within 38.
		std::string& cut = lines.back();
		cut.resize(std::min<size_t>(cut.size(), kNoteColumns - 3));
		cut += "...";
	}
	return lines;
}

const std::vector<OverlayRect>& I_PausedText() {
	static const std::vector<OverlayRect> rects = [] {
		const std::string text = "PAUSED";
		const int width = static_cast<int>(text.size()) * 8 * kPausedScale;
		std::vector<OverlayRect> out;
		AddText(text, (kScreenW - width) / 2, (kScreenH - 8 * kPausedScale) / 2, kPausedScale, &out);
		return out;
	}();
	return rects;
}

std::vector<OverlayShape> I_OverlayShapes(const PortView& view) {
	std::vector<OverlayShape> shapes;
	if (view.paused) {
		shapes.push_back({{0, 0, kScreenW, kScreenH}, 0, 0, 0, 255 - kPausedBrightness});
		for (const OverlayRect& rect : I_PausedText()) shapes.push_back({rect, 255, 255, 255, 255});
		// Under it, each line of the hint in the middle.
		std::vector<OverlayRect> ink;
		int top = (kScreenH + 8 * kPausedScale) / 2 + 12;
		// Hint lines break only at '\n' and lose what passes 40 characters; an empty one still
		// takes its 10 pixels.
		for (size_t at = 0; at < view.pauseHint.size(); top += 10) {
			const size_t end = std::min(view.pauseHint.find('\n', at), view.pauseHint.size());
			const std::string line = view.pauseHint.substr(at, std::min<size_t>(end - at, kScreenW / 8));
			AddText(line, (kScreenW - 8 * static_cast<int>(line.size())) / 2, top, 1, &ink);
			at = end + 1;
		}
		for (const OverlayRect& rect : ink) shapes.push_back({rect, 255, 255, 255, 255});
	}
	// The bar lies along the bottom, a note just above it.
	int bottom = kScreenH;
	if (!view.bar.text.empty()) {
		constexpr int kHeight = 16, kTrack = 2;
		const int top = kScreenH - kHeight;
		shapes.push_back({{0, top, kScreenW, kHeight}, 0, 0, 0, 192});
		// Rounded to the nearest pixel: position 0.5 gives 160 of 320.
		const int played = static_cast<int>(std::clamp(view.bar.position, 0.0, 1.0) * kScreenW + 0.5);
		shapes.push_back({{0, top, kScreenW, kTrack}, 96, 96, 96, 255});
		if (played > 0) shapes.push_back({{0, top, played, kTrack}, 255, 255, 255, 255});
		std::vector<OverlayRect> ink;
		AddText(view.bar.text.substr(0, kNoteColumns), 4, top + 5, 1, &ink);
		for (const OverlayRect& rect : ink) shapes.push_back({rect, 255, 255, 255, 255});
		bottom = top;
	}
	if (!view.note.empty()) {
		// A dark band, so the note reads over any colour.
		constexpr int kPad = 4;
		const std::vector<std::string> lines = I_NoteLines(view.note);
		// Two lines take 2 * 10 + 8 - 2 = 26 pixels, as no gap follows the last; above the bar the
		// band starts at 184 - 26 = 158.
		const int height = static_cast<int>(lines.size()) * 10 + 2 * kPad - 2;
		const int top = bottom - height;
		shapes.push_back({{0, top, kScreenW, height}, 0, 0, 0, 192});
		std::vector<OverlayRect> ink;
		for (size_t i = 0; i < lines.size(); i++) AddText(lines[i], kPad, top + kPad + static_cast<int>(i) * 10, 1, &ink);
		for (const OverlayRect& rect : ink) shapes.push_back({rect, 255, 255, 255, 255});
	}
	return shapes;
}
