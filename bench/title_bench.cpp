// The title picture's computation: all 64,000 pixels, the 200 bar redraws
// and palette refreshes, on a headless machine whose frames take no time.
#include <benchmark/benchmark.h>


#include "bench_machine.h"
#include "i_system.h"
#include "i_video.h"
#include "rules/game_state.h"
#include "screens/title_screen.h"

namespace {

void BM_TitleScreen(benchmark::State& state) {
	StartBenchMachine(1000.0);
	for (auto _ : state) {
		TitleScreen();
		benchmark::DoNotOptimize(I_Screen()[100 * kScreenW + 160]);
	}
	state.SetItemsProcessed(state.iterations() * kScreenW * kScreenH);
}
BENCHMARK(BM_TitleScreen)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PlasmaValues(benchmark::State& state) {
	CentreX = 160;
	CentreY = 100;
	for (auto _ : state) {
		int sum = 0;
		for (int y = 0; y < kScreenH; y++)
			for (int x = 0; x < kScreenW; x++) sum += PlasmaValue(float(x), float(y));
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * kScreenW * kScreenH);
}
BENCHMARK(BM_PlasmaValues)->Unit(benchmark::kMillisecond);

}  // namespace
