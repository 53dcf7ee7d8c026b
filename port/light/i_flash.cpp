// The flash analyser. Each pixel's light is followed from frame to frame:
// its luminance by the transition rule of i_transition.h, its colour by a
// like rule for saturated red; what they count goes into a sliding window
// one second of game time long.
//
// Red: a pixel is in a red state (a saturated red, its chromaticity
// remembered) or another state (remembering the one farthest from that
// red). Leaving the red state for a colour more than 0.2 away, or coming to
// a saturated red more than 0.2 away from the far state, is a red
// transition. The rule takes chromaticity alone, so it also counts a dim red
// against black.
#include "i_flash.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "i_colour.h"
#include "i_transition.h"

namespace {

constexpr int kPixels = kScreenW * kScreenH;
// The area rule: a quarter of the picture.
constexpr int kAreaPixels = kPixels / 4;
// Chromaticity in steps of 1/65535, distances compared squared.
struct Place {
	uint16_t u, v;
};
constexpr int64_t kRedStepSquared = int64_t{13107} * 13107;  // 0.2
constexpr uint32_t kRedEvent = 1u << 31;

enum RedMode : uint8_t { kInRed, kInOther };

int fps = 35;
int64_t frames = 0;
// What a pixel keeps: its light's run; whether it is in red; the red it
// last showed (the primary before any) and, out of red, the state farthest
// from that.
struct PixelState {
	LightRun run;
	uint8_t mode;
	Place red, far;
};
std::vector<PixelState> states;
Place redPrimary;
// A pixel whose index and entry are unchanged cannot change its state: most
// frames change a few entries, so the indices are kept apart, where a look
// at them is cheap.
std::vector<uint8_t> lastIndex;
DacEntry lastPalette[256];

// The window: the events of its frames (a pixel, red or not), each pixel's
// transitions in it, and how many pixels have each count.
std::vector<std::vector<uint32_t>> ring;
std::vector<uint16_t> generalInWindow, redInWindow;
std::vector<int> generalPixelsWith, redPixelsWith;
std::vector<uint32_t> generalInRun, redInRun;
FlashReport report;

// The most transitions that a quarter of the picture each make, from how
// many pixels have each count.
int QuarterCount(const std::vector<int>& pixelsWith) {
	int pixels = 0;
	for (int count = static_cast<int>(pixelsWith.size()) - 1; count > 0; count--) {
		pixels += pixelsWith[count];
		if (pixels >= kAreaPixels) return count;
	}
	return 0;
}

void Count(std::vector<uint16_t>& inWindow, std::vector<int>& pixelsWith, uint32_t pixel, int by) {
	pixelsWith[inWindow[pixel]]--;
	inWindow[pixel] = static_cast<uint16_t>(inWindow[pixel] + by);
	pixelsWith[inWindow[pixel]]++;
}

Place ToPlace(Chromaticity c) {
	return {static_cast<uint16_t>(std::lround(c.u * 65535)), static_cast<uint16_t>(std::lround(c.v * 65535))};
}

int64_t DistanceSquared(Place a, Place b) {
	const int64_t du = a.u - b.u, dv = a.v - b.v;
	return du * du + dv * dv;
}

// True when a red transition is counted at this frame.
bool FollowRed(PixelState& s, bool red, Place colour) {
	if (s.mode == kInRed) {
		if (red) {
			s.red = colour;
			return false;
		}
		if (DistanceSquared(colour, s.red) <= kRedStepSquared) return false;
		s.mode = kInOther;
		s.far = colour;
		return true;
	}
	if (!red) {
		if (DistanceSquared(colour, s.red) > DistanceSquared(s.far, s.red)) s.far = colour;
		return false;
	}
	s.mode = kInRed;
	s.red = colour;
	return DistanceSquared(colour, s.far) > kRedStepSquared;
}

void StartPixels(const uint8_t* pixels, const LightLevel* light, const bool* red, const Place* colour) {
	for (int p = 0; p < kPixels; p++) {
		const uint8_t i = pixels[p];
		PixelState& s = states[p];
		s.run.Start(light[i]);
		s.mode = red[i] ? kInRed : kInOther;
		s.red = red[i] ? colour[i] : redPrimary;
		s.far = colour[i];
		lastIndex[p] = i;
	}
}

void FollowPixel(uint32_t p, uint8_t i, const LightLevel* light, const bool* red, const Place* colour,
                 std::vector<uint32_t>* events) {
	PixelState& s = states[p];
	lastIndex[p] = i;
	if (s.run.Follow(light[i]) != 0) {
		events->push_back(p);
		Count(generalInWindow, generalPixelsWith, p, 1);
		generalInRun[p]++;
	}
	if (FollowRed(s, red[i], colour[i])) {
		events->push_back(p | kRedEvent);
		Count(redInWindow, redPixelsWith, p, 1);
		redInRun[p]++;
	}
}

// One frame of every pixel; the events of this frame go into the window.
void FollowPixels(const uint8_t* pixels, const LightLevel* light, const bool* red, const Place* colour,
                  const bool* changed, std::vector<uint32_t>* events) {
	// Whether a pixel is to be followed goes by regions (the well, the
	// picture around it, a black rectangle), so a branch guesses it well,
	// better than a pass that picks the pixels out first.
	const uint8_t* const last = lastIndex.data();
	for (uint32_t p = 0; p < static_cast<uint32_t>(kPixels); p++) {
		const uint8_t i = pixels[p];
		if ((i != last[p]) | changed[i]) FollowPixel(p, i, light, red, colour, events);
	}
}

FlashWindow Window(int64_t from) {
	return {from, static_cast<double>(from) / fps, QuarterCount(generalPixelsWith) / 2.0,
	        QuarterCount(redPixelsWith) / 2.0};
}

void Judge(const FlashWindow& window, FlashReport* into) {
	if (window.general > kFlashLimit || window.red > kFlashLimit) into->over.push_back(window);
	const double most = std::max(window.general, window.red);
	if (into->worst.fromFrame == 0 || most > std::max(into->worst.general, into->worst.red)) into->worst = window;
}

// The transitions each pixel made over the whole run, counted as in a window.
double RunFlashes(const std::vector<uint32_t>& inRun) {
	std::vector<uint32_t> counts = inRun;
	std::nth_element(counts.begin(), counts.begin() + (kAreaPixels - 1), counts.end(), std::greater<>());
	return counts[kAreaPixels - 1] / 2.0;
}

std::string Number(const char* format, double value) {
	char text[32];
	std::snprintf(text, sizeof text, format, value);
	return text;
}

std::string WindowJson(const FlashWindow& w) {
	return "{\"from_frame\": " + std::to_string(w.fromFrame) + ", \"time\": " + Number("%.4f", w.time) +
	       ", \"general\": " + Number("%g", w.general) + ", \"red\": " + Number("%g", w.red) + "}";
}

}  // namespace

void I_FlashStart(int framesPerSecond) {
	fps = std::max(1, framesPerSecond);
	frames = 0;
	states.assign(kPixels, {});
	lastIndex.assign(kPixels, 0);
	redPrimary = ToPlace(I_Chromaticity({63, 0, 0}));
	ring.assign(static_cast<size_t>(fps), {});
	generalInWindow.assign(kPixels, 0);
	redInWindow.assign(kPixels, 0);
	// A pixel makes at most one transition of each kind a frame.
	generalPixelsWith.assign(static_cast<size_t>(fps) + 1, 0);
	redPixelsWith.assign(static_cast<size_t>(fps) + 1, 0);
	generalPixelsWith[0] = redPixelsWith[0] = kPixels;
	generalInRun.assign(kPixels, 0);
	redInRun.assign(kPixels, 0);
	report = FlashReport{};
	report.fps = fps;
}

void I_FlashFrame(const uint8_t* pixels, const DacEntry* palette) {
	LightLevel light[256];
	bool red[256], changed[256];
	Place colour[256];
	for (int i = 0; i < 256; i++) {
		light[i] = I_LightLevel(palette[i]);
		red[i] = I_SaturatedRed(palette[i]);
		colour[i] = ToPlace(I_Chromaticity(palette[i]));
		changed[i] = frames == 0 || palette[i] != lastPalette[i];
		lastPalette[i] = palette[i];
	}
	frames++;
	std::vector<uint32_t>& events = ring[static_cast<size_t>(frames % fps)];
	if (frames == 1)
		StartPixels(pixels, light, red, colour);
	else
		FollowPixels(pixels, light, red, colour, changed, &events);

	// The window that ends with this frame is whole: judge it, then let its
	// first frame go, whose slot the next frame takes.
	if (frames < fps) return;
	const int64_t first = frames - fps + 1;
	Judge(Window(first), &report);
	std::vector<uint32_t>& leaving = ring[static_cast<size_t>(first % fps)];
	for (const uint32_t event : leaving) {
		if (event & kRedEvent)
			Count(redInWindow, redPixelsWith, event & ~kRedEvent, -1);
		else
			Count(generalInWindow, generalPixelsWith, event, -1);
	}
	leaving.clear();
}

FlashReport I_FlashReport() {
	FlashReport out = report;
	out.frames = frames;
	out.seconds = static_cast<double>(frames) / fps;
	// A run shorter than a window is judged as one short window.
	if (frames > 0 && frames < fps) Judge(Window(1), &out);
	if (frames > 0) {
		out.totalGeneral = RunFlashes(generalInRun);
		out.totalRed = RunFlashes(redInRun);
	}
	return out;
}

std::string I_FlashJson(const FlashReport& r) {
	std::string json = "{\"fps\": " + std::to_string(r.fps) + ", \"frames\": " + std::to_string(r.frames) +
	                   ", \"seconds\": " + Number("%.4f", r.seconds) + ",\n \"over\": [";
	for (size_t i = 0; i < r.over.size(); i++) json += (i ? ",\n  " : "\n  ") + WindowJson(r.over[i]);
	json += r.over.empty() ? "],\n" : "\n ],\n";
	json += " \"totals\": {\"windows_over\": " + std::to_string(r.over.size()) +
	        ", \"general\": " + Number("%g", r.totalGeneral) + ", \"red\": " + Number("%g", r.totalRed) + "},\n";
	json += " \"worst\": " + WindowJson(r.worst) + "}\n";
	return json;
}

std::string I_FlashSummary(const FlashReport& r) {
	return "flash report: " + std::to_string(r.over.size()) + " windows over the limit in " +
	       Number("%.1f", r.seconds) + " s of game time";
}
