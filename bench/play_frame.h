// One whole play frame of the largest well, headless: render, flicker,
// timers, shift, key, gravity, palette cycling and the frame boundary. The
// native benchmark and the page's bench=1 run the same frame.
#pragma once
#include "bench_machine.h"
#include "rules/game_state.h"
#include "rules/pieces.h"
#include "rules/play_loop.h"

inline void StartPlayFrameBench(bool calm = false) {
	StartBenchMachine(36000.0, calm);
	InitPieces();
	WellW = WellH = 32;
	NextPiece = 2;
	Speed = 10;
	StartPlay();
	SettleLowerHalf();
}

inline void PlayFrameBenchStep() {
	PlayFrame();
	// Keep the piece falling in the empty upper half, so it never locks.
	if (CurY > 8) CurY = 0;
}
