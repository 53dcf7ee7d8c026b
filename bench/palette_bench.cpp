// One full rewrite of the cycling palette, as every frame of play does it.
#include <benchmark/benchmark.h>

#include "bench_machine.h"
#include "effects/palette_cycle.h"
#include "i_system.h"
#include "i_video.h"
#include "rules/game_state.h"

namespace {

void BM_CyclePalette(benchmark::State& state) {
	StartBenchMachine(45000.0);
	Speed = 10;
	for (auto _ : state) {
		CyclePalette();
		benchmark::DoNotOptimize(I_DacTable());
		Speed = static_cast<int16_t>(Speed == 10 ? 90 : 10);  // a new phase every call
	}
	I_StopMachine();
}
BENCHMARK(BM_CyclePalette);

}  // namespace
