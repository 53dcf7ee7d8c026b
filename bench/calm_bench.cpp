// What the calm presentation and the flash report cost a frame: the play
// frame of BM_PlayFrame32x32 with the calm picture made at its boundary, and
// the flash analyser over the game's picture of that frame.
#include <benchmark/benchmark.h>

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
