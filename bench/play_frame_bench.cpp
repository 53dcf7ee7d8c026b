// One whole play frame of the largest well, headless (play_frame.h).
#include <benchmark/benchmark.h>

#include "i_system.h"
#include "play_frame.h"

namespace {

void BM_PlayFrame32x32(benchmark::State& state) {
	StartPlayFrameBench();
	for (auto _ : state) PlayFrameBenchStep();
	I_StopMachine();
}
BENCHMARK(BM_PlayFrame32x32);

}  // namespace
