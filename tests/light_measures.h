// Two measures of a run's pictures, written apart from the program's own
// light rules so that they check those rules rather than repeat them.
//
// Departures: where the calm picture shows a shape that the game's
// pictures of the last quarter second do not. Shapes are the indices'
// (a colour table colours every pixel of an index alike, however it fades
// or dims), so each of those pictures is shown through the calm colour
// table of the frame, and the calm frame shows the one of them that the
// most of its pixels match. A pixel departs from it when its light differs
// from what that picture shows there by more than a tenth of the calm
// table's range of light: a region of an older picture, or the mosaic of
// several. The measure is the largest 4-connected region of departing
// pixels.
//
// Windowed flashes: a second analyser, counted from scratch in each window
// of one second (nothing before the window counts): a swing is a change of
// at least 0.10 in relative luminance from the last turning point, counted
// once, at the first frame where its darker end is below 0.80. It follows
// every fourth pixel of every fourth row, so a quarter of those is a quarter
// of the picture, near enough for what flashes over large parts of it.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "i_video.h"

namespace light {

constexpr int kPixels = kScreenW * kScreenH;

// Relative luminance as a monitor shows the 6-bit colour: widened to 8 bits,
// the sRGB curve, the Rec. 709 weights.
inline double Luminance(DacEntry c) {
	const auto linear = [](uint8_t six) {
		const double v = ((six << 2) | (six >> 4)) / 255.0;
		return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
	};
	return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

inline std::vector<float> Lights(const uint8_t* pixels, const DacEntry* palette) {
	float of[256];
	for (int i = 0; i < 256; i++) of[i] = static_cast<float>(Luminance(palette[i]));
	std::vector<float> light(kPixels);
	for (int p = 0; p < kPixels; p++) light[p] = of[pixels[p]];
	return light;
}

// The largest 4-connected region of marked pixels.
inline int LargestRegion(const std::vector<bool>& marked) {
	std::vector<bool> seen(kPixels, false);
	std::vector<int> stack;
	int largest = 0;
	for (int start = 0; start < kPixels; start++) {
		if (!marked[start] || seen[start]) continue;
		int size = 0;
		stack.assign(1, start);
		seen[start] = true;
		while (!stack.empty()) {
			const int p = stack.back();
			stack.pop_back();
			size++;
			const int x = p % kScreenW, y = p / kScreenW;
			for (const int q : {x > 0 ? p - 1 : -1, x < kScreenW - 1 ? p + 1 : -1, y > 0 ? p - kScreenW : -1,
			                    y < kScreenH - 1 ? p + kScreenW : -1})
				if (q >= 0 && marked[q] && !seen[q]) {
					seen[q] = true;
					stack.push_back(q);
				}
		}
		largest = std::max(largest, size);
	}
	return largest;
}

class Departures {
public:
	explicit Departures(int fps) : recent_(std::max(1, fps / 4)) {}

	// The next frame's game picture and calm picture; the largest departing
	// region.
	int Frame(const uint8_t* gamePixels, const uint8_t* calmPixels, const DacEntry* calmPalette) {
		games_.emplace_front(gamePixels, gamePixels + kPixels);
		if (games_.size() > recent_) games_.pop_back();
		float of[256];
		for (int i = 0; i < 256; i++) of[i] = static_cast<float>(Luminance(calmPalette[i]));
		const auto [darkest, lightest] = std::minmax_element(of, of + 256);
		const float allowed = 0.1f * (*lightest - *darkest);
		const auto departs = [&](const std::vector<uint8_t>& game, int p) {
			return std::abs(of[calmPixels[p]] - of[game[p]]) > allowed;
		};
		const std::vector<uint8_t>* shown = nullptr;
		int fewest = kPixels + 1;
		for (const std::vector<uint8_t>& game : games_) {
			int count = 0;
			for (int p = 0; p < kPixels; p++) count += departs(game, p);
			if (count < fewest) fewest = count, shown = &game;
			if (count == 0) break;
		}
		std::vector<bool> marked(kPixels);
		for (int p = 0; p < kPixels; p++) marked[p] = departs(*shown, p);
		return LargestRegion(marked);
	}

private:
	size_t recent_;
	std::deque<std::vector<uint8_t>> games_;  // the newest first
};

struct WindowedFlashes {
	double worst = 0;     // the most flashes that a quarter of the picture made in a window
	int64_t windowsOver = 0;
};

class WindowedAnalyser {
public:
	explicit WindowedAnalyser(int fps) : fps_(fps) {}

	void Frame(const uint8_t* pixels, const DacEntry* palette) {
		const std::vector<float> light = Lights(pixels, palette);
		std::vector<float> sampled;
		for (int y = 0; y < kScreenH; y += 4)
			for (int x = 0; x < kScreenW; x += 4) sampled.push_back(light[y * kScreenW + x]);
		frames_.push_back(std::move(sampled));
		if (static_cast<int>(frames_.size()) > fps_) frames_.pop_front();
		if (static_cast<int>(frames_.size()) == fps_) Judge();
	}
	// A run shorter than a window is one short window.
	WindowedFlashes Result() {
		if (!judged_ && !frames_.empty()) Judge();
		return result_;
	}

private:
	int Swings(size_t pixel) const {
		float low = frames_[0][pixel], high = low, extreme = low, turn = low;
		int direction = 0, swings = 0;
		bool counted = false;
		for (const std::vector<float>& frame : frames_) {
			const float v = frame[pixel];
			if (direction == 0) {
				low = std::min(low, v);
				high = std::max(high, v);
				if (v - low >= 0.1f) {
					direction = 1, turn = low, extreme = v;
				} else if (high - v >= 0.1f) {
					direction = -1, turn = high, extreme = v;
				} else {
					continue;
				}
				counted = false;
			} else if (direction * (v - extreme) >= 0) {
				extreme = v;
			} else if (std::abs(v - extreme) >= 0.1f) {
				direction = -direction, turn = extreme, extreme = v, counted = false;
			}
			if (!counted && std::abs(extreme - turn) >= 0.1f && std::min(extreme, turn) < 0.8f) {
				counted = true;
				swings++;
			}
		}
		return swings;
	}

	void Judge() {
		judged_ = true;
		std::vector<int> swings(frames_[0].size());
		for (size_t p = 0; p < swings.size(); p++) swings[p] = Swings(p);
		const size_t quarter = swings.size() / 4;
		std::nth_element(swings.begin(), swings.begin() + (quarter - 1), swings.end(), std::greater<>());
		const double flashes = swings[quarter - 1] / 2.0;
		result_.worst = std::max(result_.worst, flashes);
		result_.windowsOver += flashes > 3;
	}

	int fps_;
	std::deque<std::vector<float>> frames_;
	bool judged_ = false;
	WindowedFlashes result_;
};

}  // namespace light
