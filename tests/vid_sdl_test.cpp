// The window backend's pure parts: where the picture goes, how it is scaled,
// how the palette widens, and which keys reach the game.
#include "vid_scale.h"
#include "vid_sdl_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace {

// ---- Destination rectangle ----------------------------------------------

struct RectCase {
	int drawableW, drawableH;
	bool squarePixels;
	int x, y, w, h;
};

TEST(VidSdlGeometry, DestinationRectIsTheLargestCentredPictureShape) {
	const RectCase cases[] = {
	    {960, 720, false, 0, 0, 960, 720},      // exact 4:3
	    {1920, 1080, false, 240, 0, 1440, 1080},  // wide: bars left and right
	    {1000, 1000, false, 0, 125, 1000, 750},   // tall: bars top and bottom
	    {320, 240, false, 0, 0, 320, 240},
	    {641, 480, false, 0, 0, 640, 480},  // the odd column goes to the right bar
	    {1001, 751, false, 0, 0, 1001, 751},  // 1001 * 3 / 4 = 750.75 rounds to 751
	    {2560, 1440, false, 320, 0, 1920, 1440},
	    {1920, 1200, true, 0, 0, 1920, 1200},  // exact 16:10
	    {1920, 1080, true, 96, 0, 1728, 1080},
	    {1000, 1000, true, 0, 187, 1000, 625},
	    {1, 1, false, 0, 0, 1, 1},  // never empty while the drawable has area
	};
	for (const RectCase& c : cases) {
		SCOPED_TRACE(std::to_string(c.drawableW) + "x" + std::to_string(c.drawableH) +
		             (c.squarePixels ? " square" : ""));
		int x = -1, y = -1, w = -1, h = -1;
		ASSERT_TRUE(VID_DestinationRect(c.drawableW, c.drawableH, c.squarePixels, &x, &y, &w, &h));
		EXPECT_EQ(x, c.x);
		EXPECT_EQ(y, c.y);
		EXPECT_EQ(w, c.w);
		EXPECT_EQ(h, c.h);
	}
}

TEST(VidSdlGeometry, DestinationRectKeepsTheShapeAndStaysInside) {
	for (const bool square : {false, true}) {
		const double shape = square ? 320.0 / 200.0 : 320.0 / 240.0;
		for (int dw = 50; dw <= 4000; dw += 173) {
			for (int dh = 50; dh <= 3000; dh += 131) {
				int x, y, w, h;
				ASSERT_TRUE(VID_DestinationRect(dw, dh, square, &x, &y, &w, &h));
				ASSERT_GE(x, 0);
				ASSERT_GE(y, 0);
				ASSERT_LE(x + w, dw);
				ASSERT_LE(y + h, dh);
				// One side fills the drawable; the other is within a pixel of the shape.
				ASSERT_TRUE(w == dw || h == dh) << dw << "x" << dh;
				ASSERT_LE(std::abs(w - h * shape), 1.0) << dw << "x" << dh;
				// Centred: the bars differ by at most one pixel.
				ASSERT_LE(std::abs((dw - w - x) - x), 1);
				ASSERT_LE(std::abs((dh - h - y) - y), 1);
			}
		}
	}
}

TEST(VidSdlGeometry, NoDestinationForAnEmptyDrawable) {
	int x, y, w, h;
	EXPECT_FALSE(VID_DestinationRect(0, 0, false, &x, &y, &w, &h));
	EXPECT_FALSE(VID_DestinationRect(640, 0, false, &x, &y, &w, &h));
	EXPECT_FALSE(VID_DestinationRect(0, 480, true, &x, &y, &w, &h));
	EXPECT_FALSE(VID_DestinationRect(-5, 480, false, &x, &y, &w, &h));
}

// ---- Default window scale -----------------------------------------------

struct ScaleCase {
	int usableW, usableH;
	bool squarePixels;
	int scale;
};

// The window and its frame (16 pixels across, 48 down) fit the usable desktop.
TEST(VidSdlGeometry, FittingScaleIsTheLargestThatFits) {
	const ScaleCase cases[] = {
	    {1920, 1040, false, 4},  // 1280 x 960 on a 1080p desktop with a panel
	    {1920, 1040, true, 4},   // 1280 x 800
	    {1280, 1024, false, 3},  // 1280 wide leaves no room for the borders
	    {1366, 728, false, 2},
	    {1024, 768, false, 3},   // 960 x 720 with its title bar, exactly
	    {1024, 767, false, 2},   // a pixel too low
	    {976, 800, false, 3},
	    {975, 800, false, 2},    // a pixel too narrow
	    {640, 480, false, 1},
	    {3840, 2100, false, 8},  // no cap: 2560 x 1920
	    {7680, 4320, false, 17},
	    {200, 150, false, 1},    // never below 1x
	    {0, 0, false, 1},
	};
	for (const ScaleCase& c : cases) {
		SCOPED_TRACE(std::to_string(c.usableW) + "x" + std::to_string(c.usableH) + (c.squarePixels ? " square" : ""));
		EXPECT_EQ(VID_FittingScale(c.usableW, c.usableH, c.squarePixels), c.scale);
	}
}

// ---- Prescale factors ---------------------------------------------------

// How thick each source line comes out after the nearest-neighbour prescale by
// factor and the linear stretch of the prescaled lines onto destination
// lines (sampled at line centres, two taps, as the graphics card filters).
struct Stretch {
	std::vector<double> thickness;  // per source line, in destination lines
	double solidShare = 0;          // destination lines showing one source line only
};

Stretch SimulateStretch(int sourceLines, int factor, int destination) {
	Stretch result;
	result.thickness.assign(sourceLines, 0.0);
	const int prescaled = sourceLines * factor;
	int solid = 0;
	for (int d = 0; d < destination; d++) {
		const double t = std::clamp((d + 0.5) * prescaled / destination - 0.5, 0.0,
		                            static_cast<double>(prescaled - 1));
		const int tap0 = static_cast<int>(std::floor(t));
		const int tap1 = std::min(tap0 + 1, prescaled - 1);
		const double weight1 = t - tap0;
		result.thickness[tap0 / factor] += 1.0 - weight1;
		result.thickness[tap1 / factor] += weight1;
		if (tap0 / factor == tap1 / factor || weight1 < 1e-9) solid++;
	}
	result.solidShare = static_cast<double>(solid) / destination;
	return result;
}

double ThicknessSpread(const Stretch& stretch) {
	const auto [low, high] = std::minmax_element(stretch.thickness.begin(), stretch.thickness.end());
	return *high - *low;
}

TEST(VidSdlPrescale, SimulationTellsEvenFromDoubledAndBlurred) {
	// The yardstick itself: too large a factor leaves some lines twice as thick
	// as others (the last stretch only has two taps), and no prescale at all
	// blurs nearly every line.
	EXPECT_GE(ThicknessSpread(SimulateStretch(200, 8, 250)), 0.5);
	EXPECT_LT(SimulateStretch(200, 1, 720).solidShare, 0.1);
}

TEST(VidSdlPrescale, FactorsGiveEvenSharpLinesAtEveryDestinationSize) {
	const int sizes[] = {200, 201, 250, 300, 320, 399, 400, 401, 480, 600, 640, 720, 750,
	                     800, 960, 1000, 1080, 1200, 1280, 1440, 1600, 1920, 2560};
	for (const int size : sizes) {
		int kx = 0, ky = 0;
		VID_PrescaleFactors(size, size, 8, &kx, &ky);
		for (const auto& [lines, factor] : {std::pair{320, kx}, std::pair{200, ky}}) {
			// A picture smaller than the screen cannot show every line.
			if (size < lines) continue;
			SCOPED_TRACE(std::to_string(size) + " from " + std::to_string(lines));
			const Stretch stretch = SimulateStretch(lines, factor, size);
			// No line visibly thicker than another (a doubled line differs by a whole one).
			EXPECT_LT(ThicknessSpread(stretch), 0.5);
			// Most destination lines still show a single source line, not a blend.
			EXPECT_GE(stretch.solidShare, 0.4);
		}
	}
}

struct FactorCase {
	int destW, destH, maxFactor;
	int kx, ky;
};

TEST(VidSdlPrescale, FactorsAreTheSmallestWholeMultiplesThatCoverTheDestination) {
	const FactorCase cases[] = {
	    {320, 200, 8, 1, 1},  {320, 240, 8, 1, 2},   {960, 720, 8, 3, 4},   {1440, 1080, 8, 5, 6},
	    {1000, 750, 8, 4, 4}, {640, 480, 8, 2, 3},   {1280, 800, 8, 4, 4},  {2880, 2160, 8, 8, 8},
	    {160, 120, 8, 1, 1},  {1440, 1080, 4, 4, 4}, {1440, 1080, 0, 1, 1},
	};
	for (const FactorCase& c : cases) {
		SCOPED_TRACE(std::to_string(c.destW) + "x" + std::to_string(c.destH) + " cap " +
		             std::to_string(c.maxFactor));
		int kx = 0, ky = 0;
		VID_PrescaleFactors(c.destW, c.destH, c.maxFactor, &kx, &ky);
		EXPECT_EQ(kx, c.kx);
		EXPECT_EQ(ky, c.ky);
	}
}

// ---- Prescale into colour -----------------------------------------------

// A screen whose neighbouring pixels, across and down, always differ, and a
// colour table that tells every index apart, with neighbours far apart in
// colour, so that sampling the wrong place shows.
struct PrescaleFixture {
	std::vector<uint8_t> screen = std::vector<uint8_t>(kScreenW * kScreenH);
	uint32_t colours[256];
	PrescaleFixture() {
		for (int y = 0; y < kScreenH; y++)
			for (int x = 0; x < kScreenW; x++)
				screen[y * kScreenW + x] = static_cast<uint8_t>(x * 7 + y * 31);
		for (uint32_t i = 0; i < 256; i++) colours[i] = 0xFF000000u | (i * 0x9E3779B1u & 0xFFFFFFu);
	}
};

TEST(VidSdlPrescale, EveryPixelComesOutAsAWholeBlockOfItsColour) {
	constexpr uint32_t kUntouched = 0x12345678u;  // no index's colour
	constexpr int kPadding = 3;                   // pixels past each row, left alone
	const PrescaleFixture fixture;
	const std::pair<int, int> factors[] = {{1, 1}, {3, 4}, {4, 3}, {5, 6}, {2, 7},
	                                       {8, 8}, {7, 1}, {1, 8}, {9, 2}};
	for (const auto& [kx, ky] : factors) {
		SCOPED_TRACE(std::to_string(kx) + "x" + std::to_string(ky));
		const int width = kScreenW * kx, height = kScreenH * ky;
		const int stride = width + kPadding;
		std::vector<uint32_t> out(static_cast<size_t>(stride) * height, kUntouched);
		VID_PrescaleScreen(fixture.screen.data(), fixture.colours, kx, ky, out.data(),
		                   stride * static_cast<int>(sizeof(uint32_t)));
		int wrong = 0;
		for (int y = 0; y < height; y++) {
			for (int x = 0; x < width; x++) {
				const uint8_t index = fixture.screen[(y / ky) * kScreenW + x / kx];
				const uint32_t got = out[static_cast<size_t>(y) * stride + x];
				if (got != fixture.colours[index] && wrong++ < 5)
					ADD_FAILURE() << "pixel " << x << "," << y;
			}
			for (int x = width; x < stride; x++)
				if (out[static_cast<size_t>(y) * stride + x] != kUntouched && wrong++ < 5)
					ADD_FAILURE() << "padding written at " << x << "," << y;
		}
		EXPECT_EQ(wrong, 0);
	}
}

TEST(VidSdlPrescale, EachSourceRowAndColumnIsRepeatedExactlyItsFactor) {
	// Runs of equal output rows (and columns) must be exactly ky (kx) long:
	// the fixture's neighbours always differ, so a run of another length is a
	// line shown too thick or too thin.
	const PrescaleFixture fixture;
	const int kx = 3, ky = 4;
	const int width = kScreenW * kx, height = kScreenH * ky;
	std::vector<uint32_t> out(static_cast<size_t>(width) * height);
	VID_PrescaleScreen(fixture.screen.data(), fixture.colours, kx, ky, out.data(),
	                   width * static_cast<int>(sizeof(uint32_t)));
	const auto row = [&](int y) { return out.begin() + static_cast<ptrdiff_t>(y) * width; };
	std::vector<int> rowRuns(1, 1);
	for (int y = 1; y < height; y++) {
		if (std::equal(row(y), row(y) + width, row(y - 1)))
			rowRuns.back()++;
		else
			rowRuns.push_back(1);
	}
	EXPECT_EQ(rowRuns, std::vector<int>(kScreenH, ky));
	std::vector<int> columnRuns(1, 1);
	for (int x = 1; x < width; x++) {
		bool same = true;
		for (int y = 0; y < height && same; y++) same = row(y)[x] == row(y)[x - 1];
		if (same)
			columnRuns.back()++;
		else
			columnRuns.push_back(1);
	}
	EXPECT_EQ(columnRuns, std::vector<int>(kScreenW, kx));
}

// ---- The finished picture, smoothed on the processor ---------------------

// A graphics card's linear filter over the blown-up picture, in double: the
// colour at destination pixel (x, y) and whether both of its taps each way
// fall on one screen pixel.
struct Sample {
	double channel[3];
	bool oneScreenPixel;
};

struct Axis {
	int tap0, tap1;
	double weight1;
};

Axis LinearTaps(int d, int prescaled, int destination) {
	const double t = std::clamp((d + 0.5) * prescaled / destination - 0.5, 0.0,
	                            static_cast<double>(prescaled - 1));
	const int tap0 = static_cast<int>(std::floor(t));
	return {tap0, std::min(tap0 + 1, prescaled - 1), t - tap0};
}

Sample LinearSample(const std::vector<uint32_t>& prescaled, int kx, int ky, int x, int y, int destW,
                    int destH) {
	const int width = kScreenW * kx;
	const Axis ax = LinearTaps(x, width, destW), ay = LinearTaps(y, kScreenH * ky, destH);
	Sample sample{};
	for (int c = 0; c < 3; c++) {
		const auto at = [&](int px, int py) {
			const uint32_t colour = prescaled[static_cast<size_t>(py) * width + px];
			return static_cast<double>(colour >> (8 * c) & 0xFF);
		};
		const auto across = [&](int py) {
			return at(ax.tap0, py) * (1 - ax.weight1) + at(ax.tap1, py) * ax.weight1;
		};
		sample.channel[c] = across(ay.tap0) * (1 - ay.weight1) + across(ay.tap1) * ay.weight1;
	}
	sample.oneScreenPixel = (ax.tap0 / kx == ax.tap1 / kx || ax.weight1 == 0) &&
	                        (ay.tap0 / ky == ay.tap1 / ky || ay.weight1 == 0);
	return sample;
}

struct StretchCase {
	int destW, destH, kx, ky;
};

TEST(VidSdlScale, FinishedPictureMatchesTheLinearStretchOfThePrescaledOne) {
	constexpr uint32_t kUntouched = 0x12345678u;
	constexpr int kPadding = 2;
	const PrescaleFixture fixture;
	const StretchCase cases[] = {
	    {960, 720, 3, 4},    // the usual window: exact across, shrunk down
	    {1000, 750, 4, 4},   // shrunk both ways
	    {1440, 1080, 5, 6},  // fullscreen on 1080p
	    {640, 480, 2, 3},
	    {1001, 751, 4, 4},  // odd sizes
	    {300, 225, 1, 2},   // narrower than the screen
	    {400, 300, 1, 1},   // factors held down by a small cap: the stretch enlarges
	    {960, 800, 3, 4},   // a whole multiple: a plain copy of the prescale
	};
	for (const StretchCase& c : cases) {
		SCOPED_TRACE(std::to_string(c.destW) + "x" + std::to_string(c.destH) + " from " +
		             std::to_string(c.kx) + "x" + std::to_string(c.ky));
		const int width = kScreenW * c.kx;
		std::vector<uint32_t> prescaled(static_cast<size_t>(width) * kScreenH * c.ky);
		VID_PrescaleScreen(fixture.screen.data(), fixture.colours, c.kx, c.ky, prescaled.data(),
		                   width * static_cast<int>(sizeof(uint32_t)));
		const int stride = c.destW + kPadding;
		std::vector<uint32_t> out(static_cast<size_t>(stride) * c.destH, kUntouched);
		VID_ScaleScreen(fixture.screen.data(), fixture.colours, c.kx, c.ky, c.destW, c.destH,
		                out.data(), stride * static_cast<int>(sizeof(uint32_t)));
		int wrong = 0, blended = 0;
		for (int y = 0; y < c.destH; y++) {
			for (int x = 0; x < c.destW; x++) {
				const uint32_t got = out[static_cast<size_t>(y) * stride + x];
				const Sample want = LinearSample(prescaled, c.kx, c.ky, x, y, c.destW, c.destH);
				bool ok = (got >> 24) == 0xFF;
				for (int ch = 0; ch < 3; ch++) {
					const double value = got >> (8 * ch) & 0xFF;
					// A pixel on one screen pixel is that pixel's colour, unmixed.
					const double tolerance = want.oneScreenPixel ? 0.0 : 2.0;
					ok = ok && std::abs(value - want.channel[ch]) <= tolerance + 1e-9;
				}
				if (!want.oneScreenPixel) blended++;
				if (!ok && wrong++ < 5) ADD_FAILURE() << "pixel " << x << "," << y;
			}
			for (int x = c.destW; x < stride; x++)
				if (out[static_cast<size_t>(y) * stride + x] != kUntouched && wrong++ < 5)
					ADD_FAILURE() << "padding written at " << x << "," << y;
		}
		EXPECT_EQ(wrong, 0);
		if (c.destW == width && c.destH == kScreenH * c.ky) {
			EXPECT_EQ(blended, 0);
		}
	}
}

// ---- Renderer choice ----------------------------------------------------

TEST(VidSdlRenderer, GraphicsCardEmulatorsAreToldFromCards) {
	const std::pair<const char*, bool> cases[] = {
	    {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
	    {"softpipe", true},
	    {"Software Rasterizer", true},
	    {"SWR (LLVM 7.0, 256 bits)", true},
	    {"D3D12 (Microsoft Basic Render Driver)", true},
	    // Real cards, some of whose drivers mention LLVM too.
	    {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
	    {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
	    {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
	    {"Apple M1", false},
	    {"", false},
	    {nullptr, false},
	};
	for (const auto& [name, emulator] : cases)
		EXPECT_EQ(VID_IsGraphicsCardEmulator(name), emulator) << (name ? name : "(none)");
}

// ---- Palette ------------------------------------------------------------

TEST(VidSdlPalette, SixBitComponentsWidenToTheFullRange) {
	DacEntry palette[256] = {};
	palette[1] = {63, 0, 0};
	palette[2] = {0, 63, 0};
	palette[3] = {0, 0, 63};
	palette[4] = {32, 1, 16};
	palette[5] = {63, 63, 63};
	uint32_t colours[256];
	VID_ExpandPalette(palette, colours);
	EXPECT_EQ(colours[0], 0xFF000000u);
	EXPECT_EQ(colours[1], 0xFFFF0000u);
	EXPECT_EQ(colours[2], 0xFF00FF00u);
	EXPECT_EQ(colours[3], 0xFF0000FFu);
	EXPECT_EQ(colours[4], 0xFF820441u);  // 32 -> 130, 1 -> 4, 16 -> 65
	EXPECT_EQ(colours[5], 0xFFFFFFFFu);
	EXPECT_EQ(colours[255], 0xFF000000u);
}

TEST(VidSdlPalette, WideningIsMonotonicAndEndsAtTheExtremes) {
	DacEntry palette[256] = {};
	for (int v = 0; v < 64; v++) palette[v] = {static_cast<uint8_t>(v), 0, 0};
	uint32_t colours[256];
	VID_ExpandPalette(palette, colours);
	for (int v = 1; v < 64; v++)
		EXPECT_GT((colours[v] >> 16) & 0xFF, (colours[v - 1] >> 16) & 0xFF) << v;
	EXPECT_EQ((colours[0] >> 16) & 0xFF, 0u);
	EXPECT_EQ((colours[63] >> 16) & 0xFF, 255u);
}

// ---- Keys ---------------------------------------------------------------

struct KeyDownCase {
	const char* name;
	int32_t keycode;
	uint16_t mod;
	bool repeat;
	KeyAction action;
	uint8_t ch, scan;
	bool yieldsToText = false;
};

using enum KeyAction;
constexpr uint16_t kNoMod = 0;

TEST(VidSdlKeys, KeyDownTable) {
	const KeyDownCase cases[] = {
	    {"Enter", SDLK_RETURN, kNoMod, false, GameKey, 13, 0},
	    {"keypad Enter", SDLK_KP_ENTER, KMOD_NUM, false, GameKey, 13, 0},
	    {"Esc", SDLK_ESCAPE, kNoMod, false, GameKey, 27, 0},
	    {"Backspace", SDLK_BACKSPACE, kNoMod, false, GameKey, 8, 0},
	    {"Tab", SDLK_TAB, kNoMod, false, GameKey, 9, 0},
	    {"Up", SDLK_UP, kNoMod, false, GameKey, 0, 72},
	    {"Left", SDLK_LEFT, kNoMod, false, GameKey, 0, 75},
	    {"Right", SDLK_RIGHT, kNoMod, false, GameKey, 0, 77},
	    {"Down", SDLK_DOWN, kNoMod, false, GameKey, 0, 80},
	    {"Home", SDLK_HOME, kNoMod, false, GameKey, 0, 71},
	    {"End", SDLK_END, kNoMod, false, GameKey, 0, 79},
	    {"PgUp", SDLK_PAGEUP, kNoMod, false, GameKey, 0, 73},
	    {"PgDn", SDLK_PAGEDOWN, kNoMod, false, GameKey, 0, 81},
	    {"Ins", SDLK_INSERT, kNoMod, false, GameKey, 0, 82},
	    {"Del", SDLK_DELETE, kNoMod, false, GameKey, 0, 83},
	    {"F1", SDLK_F1, kNoMod, false, GameKey, 0, 59},
	    {"F10", SDLK_F10, kNoMod, false, GameKey, 0, 68},
	    {"F5", SDLK_F1 + 4, kNoMod, false, GameKey, 0, 63},
	    {"Shift+Left", SDLK_LEFT, KMOD_LSHIFT, false, GameKey, 0, 75},
	    {"Left with Caps and Num Lock", SDLK_LEFT, KMOD_CAPS | KMOD_NUM, false, GameKey, 0, 75},
	    // Held keys repeat.
	    {"Left held", SDLK_LEFT, kNoMod, true, GameKey, 0, 75},
	    {"Esc held", SDLK_ESCAPE, kNoMod, true, GameKey, 27, 0},
	    // The keypad is a second set of navigation keys, unless its press types a
	    // digit (Num Lock): the reported Num Lock state does not decide.
	    {"keypad 8", SDLK_KP_8, kNoMod, false, GameKey, 0, 72, true},
	    {"keypad 2", SDLK_KP_2, kNoMod, false, GameKey, 0, 80, true},
	    {"keypad 4", SDLK_KP_4, kNoMod, false, GameKey, 0, 75, true},
	    {"keypad 6", SDLK_KP_6, kNoMod, false, GameKey, 0, 77, true},
	    {"keypad 7", SDLK_KP_7, kNoMod, false, GameKey, 0, 71, true},
	    {"keypad 1", SDLK_KP_1, kNoMod, false, GameKey, 0, 79, true},
	    {"keypad 9", SDLK_KP_9, kNoMod, false, GameKey, 0, 73, true},
	    {"keypad 3", SDLK_KP_3, kNoMod, false, GameKey, 0, 81, true},
	    {"keypad 0", SDLK_KP_0, kNoMod, false, GameKey, 0, 82, true},
	    {"keypad .", SDLK_KP_PERIOD, kNoMod, false, GameKey, 0, 83, true},
	    {"keypad 8 Num Lock", SDLK_KP_8, KMOD_NUM, false, GameKey, 0, 72, true},
	    {"keypad 4 held", SDLK_KP_4, kNoMod, true, GameKey, 0, 75, true},
	    {"keypad 5", SDLK_KP_5, kNoMod, false, None, 0, 0},
	    {"Ctrl+keypad 8", SDLK_KP_8, KMOD_LCTRL, false, None, 0, 0},
	    // A bound printable key gives its control, in either case; the others
	    // type through text only, so they come once.
	    {"Space", SDLK_SPACE, kNoMod, false, GameKey, ' ', 0},
	    {"a", SDLK_a, kNoMod, false, GameKey, 'a', 0},
	    {"Shift+a", SDLK_a, KMOD_LSHIFT, false, GameKey, 'a', 0},
	    {"x", SDLK_x, kNoMod, false, GameKey, 'x', 0},
	    {"1", SDLK_1, kNoMod, false, None, 0, 0},
	    {"q", SDLK_q, kNoMod, false, None, 0, 0},
	    {"Ctrl+a", SDLK_a, KMOD_LCTRL, false, None, 0, 0},
	    // Port keys, once per press.
	    {"Alt+Enter", SDLK_RETURN, KMOD_LALT, false, ToggleFullscreen, 0, 0},
	    {"right Alt+Enter", SDLK_RETURN, KMOD_RALT, false, ToggleFullscreen, 0, 0},
	    {"Alt+keypad Enter", SDLK_KP_ENTER, KMOD_LALT, false, ToggleFullscreen, 0, 0},
	    {"Alt+Enter held", SDLK_RETURN, KMOD_LALT, true, None, 0, 0},
	    {"F11", SDLK_F11, kNoMod, false, ToggleFullscreen, 0, 0},
	    {"F11 held", SDLK_F11, kNoMod, true, None, 0, 0},
	    {"F12", SDLK_F12, kNoMod, false, Screenshot, 0, 0},
	    {"Shift+F12", SDLK_F12, KMOD_LSHIFT, false, Screenshot, 0, 0},
	    {"F12 held", SDLK_F12, kNoMod, true, None, 0, 0},
	    {"Pause", SDLK_PAUSE, kNoMod, false, Pause, 0, 0},
	    {"Pause held", SDLK_PAUSE, kNoMod, true, None, 0, 0},
	    {"P, for keyboards without Pause", SDLK_p, kNoMod, false, Pause, 0, 0},
	    // Shortcuts are not for the game.
	    {"Ctrl+Enter", SDLK_RETURN, KMOD_LCTRL, false, None, 0, 0},
	    {"Ctrl+Alt+Enter", SDLK_RETURN, KMOD_LCTRL | KMOD_LALT, false, None, 0, 0},
	    {"Alt+Left", SDLK_LEFT, KMOD_LALT, false, None, 0, 0},
	    {"Ctrl+Left", SDLK_LEFT, KMOD_RCTRL, false, None, 0, 0},
	    {"Alt+Esc", SDLK_ESCAPE, KMOD_RALT, false, None, 0, 0},
	    {"Super+Up", SDLK_UP, KMOD_LGUI, false, None, 0, 0},
	    {"Alt+F1", SDLK_F1, KMOD_LALT, false, None, 0, 0},
	};
	for (const KeyDownCase& c : cases) {
		SCOPED_TRACE(c.name);
		const KeyResult result = VID_TranslateKeyDown(c.keycode, c.mod, c.repeat);
		EXPECT_EQ(result.action, c.action);
		if (c.action == GameKey) {
			EXPECT_EQ(result.key.ch, c.ch);
			EXPECT_EQ(result.key.scan, c.scan);
			EXPECT_EQ(result.yieldsToText, c.yieldsToText);
		}
	}
}

TEST(VidSdlKeys, OtherKeysGiveNothing) {
	// F13 and beyond, media keys and the modifiers themselves are not the PC's.
	const int32_t others[] = {SDLK_F12 + 36, SDLK_SCANCODE_MASK | 225, SDLK_SCANCODE_MASK | 57,
	                          '`', 'q'};
	for (const int32_t keycode : others)
		EXPECT_EQ(VID_TranslateKeyDown(keycode, kNoMod, false).action, None) << keycode;
}

// The player's bindings: a bound key gives its control and never its typed
// text too; a default key bound away gives nothing; the rest as before.
TEST(VidSdlKeys, BindingsDecideWhatAKeyGives) {
	std::vector<Binding> bindings = VID_DefaultBindings();
	std::erase_if(bindings, [](const Binding& b) { return b.control == Control::Left && b.name == "Left"; });
	bindings.push_back({Control::Left, "J"});
	bindings.push_back({Control::Pause, "Keypad 5"});
	VID_BindKeys(bindings);
	const KeyResult j = VID_TranslateKeyDown(SDLK_j, kNoMod, false);
	EXPECT_EQ(j.action, GameKey);
	EXPECT_EQ(j.key, (KeyCode{0, Scan::Left}));
	EXPECT_TRUE(j.ownsText);
	const KeyResult left = VID_TranslateKeyDown(SDLK_LEFT, kNoMod, false);
	EXPECT_EQ(left.action, None);
	EXPECT_TRUE(left.ownsText);
	EXPECT_EQ(VID_TranslateKeyDown(SDLK_KP_5, kNoMod, false).action, Pause);
	EXPECT_TRUE(VID_TranslateKeyDown(SDLK_p, kNoMod, false).ownsText) << "P pauses, and types no p";
	EXPECT_EQ(VID_TranslateKeyDown(SDLK_RIGHT, kNoMod, false).key, (KeyCode{0, Scan::Right}));
	EXPECT_EQ(VID_TranslateKeyDown(SDLK_HOME, kNoMod, false).key, (KeyCode{0, Scan::Home}));
	EXPECT_FALSE(VID_TranslateKeyDown(SDLK_q, kNoMod, false).ownsText);
	VID_BindKeys(VID_DefaultBindings());
	EXPECT_EQ(VID_TranslateKeyDown(SDLK_LEFT, kNoMod, false).key, (KeyCode{0, Scan::Left}));
	EXPECT_EQ(VID_TranslateKeyDown(SDLK_j, kNoMod, false).action, None);
	for (const char* name : {"Left", "J", "Keypad 4", "P", "F12", "Return", "space"}) EXPECT_TRUE(VID_KnowsKey(name)) << name;
	for (const char* name : {"Jj", "pad:a", "", "Lefty"}) EXPECT_FALSE(VID_KnowsKey(name)) << name;
}

struct TextCase {
	const char* name;
	const char* text;
	uint16_t mod;
	std::string expected;  // the characters that reach the game
};

TEST(VidSdlKeys, TextTable) {
	const TextCase cases[] = {
	    {"letter", "a", kNoMod, "a"},
	    {"Shift letter", "A", KMOD_LSHIFT, "A"},
	    {"Caps Lock letter", "Z", KMOD_CAPS, "Z"},
	    {"space", " ", kNoMod, " "},
	    {"tilde", "~", KMOD_LSHIFT, "~"},
	    {"keypad digit with Num Lock", "8", KMOD_NUM, "8"},
	    {"several at once", "xs", kNoMod, "xs"},
	    {"non-ASCII dropped", "\xC3\xA9", kNoMod, ""},               // é
	    {"non-ASCII between", "a\xE2\x82\xAC" "b", kNoMod, "ab"},  // a€b
	    {"AltGr", "@", KMOD_RALT, "@"},
	    {"AltGr as Ctrl with right Alt", "@", KMOD_LCTRL | KMOD_RALT, "@"},
	    {"AltGr as mode key", "|", KMOD_MODE, "|"},
	    {"Alt+letter", "f", KMOD_LALT, ""},
	    {"Ctrl+digit", "1", KMOD_LCTRL, ""},
	    {"Ctrl+letter", "x", KMOD_RCTRL, ""},
	    {"Super+letter", "s", KMOD_RGUI, ""},
	    {"delete character", "\x7F", kNoMod, ""},
	    {"control character", "\t", kNoMod, ""},
	};
	for (const TextCase& c : cases) {
		SCOPED_TRACE(c.name);
		std::vector<KeyCode> keys;
		VID_TranslateText(c.text, c.mod, &keys);
		std::string typed;
		for (const KeyCode& key : keys) {
			EXPECT_EQ(key.scan, 0);
			typed += static_cast<char>(key.ch);
		}
		EXPECT_EQ(typed, c.expected);
	}
}

TEST(VidSdlKeys, TextAppendsAfterKeysAlreadyCollected) {
	std::vector<KeyCode> keys{{0, 75}};
	VID_TranslateText("s", kNoMod, &keys);
	ASSERT_EQ(keys.size(), 2u);
	EXPECT_EQ(keys[0].scan, 75);
	EXPECT_EQ(keys[1].ch, 's');
}

}  // namespace
