// The picture scaled on the processor on its way from palette indices to
// colour: by whole factors, repeating pixels and rows, and for renderers that
// draw in software also the last, smoothed stretch, which costs them far less
// done here, where almost every line is a plain copy.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "vid_scale.h"

// ---- Geometry -----------------------------------------------------------

int VID_BaseHeight(bool squarePixels) { return squarePixels ? kScreenH : 240; }

int VID_FittingScale(int usableW, int usableH, bool squarePixels) {
	// Room for the window's frame: its borders, and a title bar above.
	constexpr int kFrameW = 16, kFrameH = 48;
	const int byWidth = (usableW - kFrameW) / kScreenW;
	const int byHeight = (usableH - kFrameH) / VID_BaseHeight(squarePixels);
	return std::max(1, std::min(byWidth, byHeight));
}

bool VID_DestinationRect(int drawableW, int drawableH, bool squarePixels, int* x, int* y, int* w,
                         int* h) {
	if (drawableW <= 0 || drawableH <= 0) return false;
	const int64_t shapeW = kScreenW, shapeH = VID_BaseHeight(squarePixels);
	int64_t width = drawableW, height = drawableH;
	if (width * shapeH > height * shapeW)
		width = (height * shapeW + shapeH / 2) / shapeH;  // wider: bars left and right
	else
		height = (width * shapeH + shapeW / 2) / shapeW;  // taller: bars top and bottom
	width = std::clamp<int64_t>(width, 1, drawableW);
	height = std::clamp<int64_t>(height, 1, drawableH);
	*w = static_cast<int>(width);
	*h = static_cast<int>(height);
	*x = (drawableW - *w) / 2;
	*y = (drawableH - *h) / 2;
	return true;
}

void VID_PrescaleFactors(int destW, int destH, int maxFactor, int* kx, int* ky) {
	const int cap = std::max(maxFactor, 1);
	*kx = std::clamp((destW + kScreenW - 1) / kScreenW, 1, cap);
	*ky = std::clamp((destH + kScreenH - 1) / kScreenH, 1, cap);
}

// ---- Colour -------------------------------------------------------------

void VID_ExpandPalette(const DacEntry* palette, uint32_t out[256]) {
	for (int i = 0; i < 256; i++)
		out[i] = 0xFF000000u | uint32_t{I_Widen6(palette[i].r)} << 16 |
		         uint32_t{I_Widen6(palette[i].g)} << 8 | I_Widen6(palette[i].b);
}

// ---- Renderer choice ----------------------------------------------------

bool VID_IsGraphicsCardEmulator(const char* deviceName) {
	if (!deviceName) return false;
	const std::string name = deviceName;
	// "llvmpipe", not "LLVM": real cards' drivers name their compiler too.
	for (const char* emulator : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR (",
	                             "Microsoft Basic Render Driver"})
		if (name.find(emulator) != std::string::npos) return true;
	return false;
}

// ---- Scaling ------------------------------------------------------------

namespace {

// One screen row in colour, each pixel Factor times; a factor fixed at
// compile time lets the inner loop unroll.
template <int Factor>
void WidenRow(const uint8_t* source, const uint32_t* colours, uint32_t* out) {
	for (int x = 0; x < kScreenW; x++) {
		const uint32_t colour = colours[source[x]];
		for (int i = 0; i < Factor; i++) *out++ = colour;
	}
}

void WidenRowBy(int factor, const uint8_t* source, const uint32_t* colours, uint32_t* out) {
	switch (factor) {
	case 1: WidenRow<1>(source, colours, out); return;
	case 2: WidenRow<2>(source, colours, out); return;
	case 3: WidenRow<3>(source, colours, out); return;
	case 4: WidenRow<4>(source, colours, out); return;
	case 5: WidenRow<5>(source, colours, out); return;
	case 6: WidenRow<6>(source, colours, out); return;
	case 7: WidenRow<7>(source, colours, out); return;
	case 8: WidenRow<8>(source, colours, out); return;
	default: break;
	}
	for (int x = 0; x < kScreenW; x++) out = std::fill_n(out, factor, colours[source[x]]);
}

// Where one destination line samples: the screen lines under its two taps
// and the second one's share in 256ths (0 when one screen line covers both).
struct Tap {
	int first = 0, second = 0;
	uint32_t weight = 0;
};

// The taps of a linear stretch onto `destination` lines of `lines` screen
// lines, each repeated `factor` times, sampled at line centres.
std::vector<Tap> Taps(int lines, int factor, int destination) {
	const int64_t prescaled = int64_t{lines} * factor;
	const int64_t span = 2 * int64_t{destination};
	std::vector<Tap> taps(static_cast<size_t>(destination));
	for (int d = 0; d < destination; d++) {
		// The centre of line d in prescaled lines, less half a line, in 1/span:
		// ((2d + 1) * prescaled / (2 * destination)) - 1/2.
		const int64_t centre = (2 * int64_t{d} + 1) * prescaled;
		const int64_t position = std::max<int64_t>(centre - destination, 0);
		const int64_t tap = std::min(position / span, prescaled - 1);
		const auto share = static_cast<uint32_t>((position - tap * span) * 256 / span);
		Tap& t = taps[static_cast<size_t>(d)];
		t.first = static_cast<int>(tap / factor);
		t.second = static_cast<int>(std::min(tap + 1, prescaled - 1) / factor);
		t.weight = t.first == t.second ? 0 : std::min<uint32_t>(share, 255);
	}
	return taps;
}

// a and b mixed, b's share in 256ths; two components at a time.
uint32_t Blend(uint32_t a, uint32_t b, uint32_t weight) {
	const uint32_t keep = 256 - weight;
	const uint32_t redBlue =
	    ((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * weight + 0x800080u) >> 8 & 0xFF00FFu;
	const uint32_t green = ((a & 0xFF00u) * keep + (b & 0xFF00u) * weight + 0x8000u) >> 8 & 0xFF00u;
	return 0xFF000000u | redBlue | green;
}

// Screen rows stretched across to the destination width, the two latest
// kept: destination rows only ever move down the screen, a line at a time.
// wholeFactor, when not 0, is the factor of a width that is a whole multiple
// of the screen's: its rows are plain repeats, with nothing to mix.
class WideRows {
public:
	WideRows(const uint8_t* pixels, const uint32_t* colours, const std::vector<Tap>& across,
	         int wholeFactor)
	    : pixels_(pixels), colours_(colours), across_(across), wholeFactor_(wholeFactor) {
		for (Slot& slot : slots_) slot.colours.resize(across.size());
	}

	// Screen row y stretched across; the row `keep` stays where it is.
	const uint32_t* Row(int y, int keep) {
		for (const Slot& slot : slots_)
			if (slot.row == y) return slot.colours.data();
		Slot& slot = slots_[0].row == keep ? slots_[1] : slots_[0];
		slot.row = y;
		const uint8_t* source = pixels_ + y * kScreenW;
		if (wholeFactor_) {
			WidenRowBy(wholeFactor_, source, colours_, slot.colours.data());
			return slot.colours.data();
		}
		for (size_t x = 0; x < across_.size(); x++) {
			const Tap& tap = across_[x];
			const uint32_t colour = colours_[source[tap.first]];
			slot.colours[x] =
			    tap.weight ? Blend(colour, colours_[source[tap.second]], tap.weight) : colour;
		}
		return slot.colours.data();
	}

private:
	struct Slot {
		int row = -1;
		std::vector<uint32_t> colours;
	};
	const uint8_t* pixels_;
	const uint32_t* colours_;
	const std::vector<Tap>& across_;
	const int wholeFactor_;
	Slot slots_[2];
};

}  // namespace

void VID_PrescaleScreen(const uint8_t* pixels, const uint32_t colours[256], int kx, int ky,
                        void* out, int pitch) {
	const size_t rowBytes = size_t{kScreenW} * static_cast<size_t>(kx) * sizeof(uint32_t);
	auto* row = static_cast<uint8_t*>(out);
	for (int y = 0; y < kScreenH; y++) {
		// Widen the row once, then copy it down: the copies are plain memory moves.
		uint8_t* const first = row;
		WidenRowBy(kx, pixels + y * kScreenW, colours, reinterpret_cast<uint32_t*>(first));
		row += pitch;
		for (int copy = 1; copy < ky; copy++, row += pitch) std::memcpy(row, first, rowBytes);
	}
}

void VID_ScaleScreen(const uint8_t* pixels, const uint32_t colours[256], int kx, int ky,
                     int destW, int destH, void* out, int pitch) {
	if (destW < 1 || destH < 1) return;
	// A whole multiple is the blow-up itself, without the taps to work out.
	if (destW == kScreenW * kx && destH == kScreenH * ky) {
		VID_PrescaleScreen(pixels, colours, kx, ky, out, pitch);
		return;
	}
	const std::vector<Tap> across = Taps(kScreenW, kx, destW);
	const std::vector<Tap> down = Taps(kScreenH, ky, destH);
	WideRows rows(pixels, colours, across, destW == kScreenW * kx ? kx : 0);
	const size_t rowBytes = static_cast<size_t>(destW) * sizeof(uint32_t);
	for (int y = 0; y < destH; y++) {
		auto* target = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out) + size_t(y) * pitch);
		const Tap& tap = down[static_cast<size_t>(y)];
		const uint32_t* upper = rows.Row(tap.first, tap.first);
		if (!tap.weight) {
			std::memcpy(target, upper, rowBytes);
			continue;
		}
		const uint32_t* lower = rows.Row(tap.second, tap.first);
		for (int x = 0; x < destW; x++) target[x] = Blend(upper[x], lower[x], tap.weight);
	}
}
