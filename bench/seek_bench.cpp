// The cost of a seek while watching: a golden game played from its start,
// unshown and unpaced, to frame N, against a plain headless run of the same
// game to frame N. "ratio" is the seek's time over the run's, measured
// side by side in each iteration; the target is at most 1.2.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "i_script.h"
#include "i_system.h"
#include "main_sequence.h"
#include "rules/game_state.h"

namespace {

MachineConfig Golden(int64_t frames) {
	static const Script script = [] {
		Script loaded;
		std::string error;
		if (!I_LoadScript(std::string(BRAXOMEL_SOURCE_DIR) + "/tests/golden/size3.txt", &loaded, &error)) {
			std::fprintf(stderr, "seek bench: %s\n", error.c_str());
			std::abort();
		}
		return loaded;
	}();
	MachineConfig config;
	config.headless = true;
	config.script = script;
	config.startClock = script.clock;
	config.fps = script.fps.value_or(35);
	config.maxFrames = frames;
	return config;
}

// Seconds to play the game to its frame limit.
double Play(const MachineConfig& config) {
	const auto start = std::chrono::steady_clock::now();
	std::string error;
	if (!I_StartMachine(config, &error)) std::abort();
	ResetGameState();
	try {
		MainSequence();
	} catch (const ProgramEnd&) {
	}
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_SeekAgainstHeadlessRun(benchmark::State& state) {
	const int64_t frames = state.range(0);
	MachineConfig run = Golden(frames), seek = Golden(frames);
	seek.viewer = ViewerStart{frames, false, kNormalSpeed};
	double runSeconds = 0, seekSeconds = 0;
	for (auto _ : state) {
		runSeconds += Play(run);
		seekSeconds += Play(seek);
	}
	state.counters["ratio"] = seekSeconds / runSeconds;
	state.counters["seek_ms"] = 1000 * seekSeconds / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SeekAgainstHeadlessRun)->Arg(1000)->Arg(2500)->Unit(benchmark::kMillisecond);

}  // namespace
