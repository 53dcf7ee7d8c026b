// The magnified well of the largest size, rebuilt as one frame does it.
#include <benchmark/benchmark.h>

#include "bench_machine.h"
#include "effects/render_well.h"
#include "i_system.h"
#include "rules/game_state.h"
#include "rules/play_loop.h"

namespace {

// A headless machine in the graphics mode with a 32 x 32 well whose lower
// half is settled in a pattern with holes, and a T-shaped falling piece.
void SetUpLargestWell() {
	StartBenchMachine(0.0);
	WellW = WellH = 32;
	PrepareWell();
	WellImage[0] = static_cast<int16_t>(ImgW * 8);
	WellImage[1] = ImgH;
	SettleLowerHalf();
	PieceCells[1][0] = PieceCells[0][1] = PieceCells[1][1] = PieceCells[2][1] = 1;
	FlickerBase = 64;
	FlickerStep = 8;
}

void BM_RenderWell32x32(benchmark::State& state) {
	SetUpLargestWell();
	// The piece at the top, in the middle, across the seam and on the stack.
	const int16_t places[][2] = {{16, 0}, {8, 10}, {30, 5}, {3, 13}};
	int frame = 0;
	for (auto _ : state) {
		const auto& place = places[frame % 4];
		CurX = place[0];
		CurY = place[1];
		Shift = static_cast<int16_t>(frame % (ImgW + 2));
		RenderWell();
		benchmark::DoNotOptimize(WellImage.data());
		frame++;
	}
	I_StopMachine();
}
BENCHMARK(BM_RenderWell32x32);

}  // namespace
