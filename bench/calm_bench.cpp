// What the calm presentation and the flash report cost a frame: the play
// frame of BM_PlayFrame32x32 with the calm picture made at its boundary; the
// calm picture alone of the size selection with an arrow held, where it is
// dimmed; and the flash analyser over the game's picture of the play frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "effects/palette_cycle.h"
#include "i_calm.h"
#include "i_flash.h"
#include "i_system.h"
#include "i_video.h"
#include "play_frame.h"

namespace {

void BM_PlayFrameCalm32x32(benchmark::State& state) {
	StartPlayFrameBench(true);
	for (auto _ : state) PlayFrameBenchStep();
	I_StopMachine();
}
BENCHMARK(BM_PlayFrameCalm32x32);

// The rainbow over a picture of smooth waves, with the black rectangle of
// each of the selection's six sizes in turn, one a frame.
void BM_CalmArrowHeld(benchmark::State& state) {
	constexpr int kSizes[6][2] = {{80, 120}, {40, 120}, {80, 80}, {120, 120}, {160, 160}, {40, 80}};
	std::vector<std::vector<uint8_t>> frames;
	for (const auto& [w, h] : kSizes) {
		std::vector<uint8_t>& picture = frames.emplace_back(kScreenW * kScreenH);
		for (int y = 0; y < kScreenH; y++)
			for (int x = 0; x < kScreenW; x++) {
				const bool inside = std::abs(2 * x - kScreenW) < w && std::abs(2 * y - kScreenH) < h;
				const double wave = std::sin(x / 17.0) + std::cos(y / 13.0) + std::sin((x + y) / 29.0);
				picture[y * kScreenW + x] = inside ? 0 : static_cast<uint8_t>(128 + 42 * wave);
			}
	}
	DacEntry palette[256] = {};
	for (int16_t i = 1; i < 256; i++) {
		const Rgb16 c = RainbowColour(i, 0);
		palette[i] = {static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g), static_cast<uint8_t>(c.b)};
	}
	I_CalmStart(35);
	size_t next = 0;
	for (auto _ : state) {
		I_CalmFrame(frames[next].data(), palette);
		next = (next + 1) % frames.size();
	}
}
BENCHMARK(BM_CalmArrowHeld);

void BM_FlashReportPlayFrame(benchmark::State& state) {
	StartPlayFrameBench();
	I_FlashStart(35);
	for (auto _ : state) {
		PlayFrameBenchStep();
		I_FlashFrame(I_Screen(), I_DacTable());
	}
	I_StopMachine();
}
BENCHMARK(BM_FlashReportPlayFrame);

}  // namespace
