// The page's bench=1: the play frame of BM_PlayFrame32x32 (play_frame.h),
// timed in the browser. The page calls it once per run and takes the median.
#include <emscripten.h>

#include "i_system.h"
#include "play_frame.h"

// Microseconds per frame over `frames` frames on a fresh machine.
extern "C" EMSCRIPTEN_KEEPALIVE double braxomel_bench_play_frame(int frames) {
	StartPlayFrameBench();
	const double start = emscripten_get_now();
	for (int i = 0; i < frames; i++) PlayFrameBenchStep();
	const double elapsed = emscripten_get_now() - start;
	I_StopMachine();
	return elapsed * 1000.0 / frames;
}
