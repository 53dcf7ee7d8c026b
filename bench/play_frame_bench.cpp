// One whole play frame of the largest well, headless: render, flicker,
// timers, shift, key, gravity, palette cycling and the frame boundary.
#include <benchmark/benchmark.h>

#include "bench_machine.h"
#include "i_system.h"
#include "rules/game_state.h"
#include "rules/pieces.h"
#include "rules/play_loop.h"

namespace {

void BM_PlayFrame32x32(benchmark::State& state) {
	StartBenchMachine(36000.0);
	InitPieces();
	WellW = WellH = 32;
	NextPiece = 2;
	Speed = 10;
	StartPlay();
	SettleLowerHalf();
	for (auto _ : state) {
		PlayFrame();
		// Keep the piece falling in the empty upper half, so it never locks.
		if (CurY > 8) CurY = 0;
	}
	I_StopMachine();
}
BENCHMARK(BM_PlayFrame32x32);

}  // namespace
