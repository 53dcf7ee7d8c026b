// Reading the largest script the parser takes: a million key lines, as a
// long recording holds them.
#include <benchmark/benchmark.h>

#include <string>

#include "i_script.h"

namespace {

std::string MillionKeyLines() {
	const char* keys[] = {"Left", "Right", "x", "z", "Down", "Space", "scan:59", "char:27"};
	std::string text = "clock 45296.5\nfps 35\n";
	for (int line = 0; line < 1000000; line++)
		text += std::to_string(100 + line / 3) + " " + keys[line % 8] + "\n";
	return text + "end 400000\n";
}

void BM_ReadScriptMillionKeys(benchmark::State& state) {
	const std::string text = MillionKeyLines();
	for (auto _ : state) {
		Script script;
		std::string error;
		if (!I_ParseScript(text, &script, &error)) state.SkipWithError(error.c_str());
		benchmark::DoNotOptimize(script.keys.data());
	}
	state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadScriptMillionKeys)->Unit(benchmark::kMillisecond);

}  // namespace
