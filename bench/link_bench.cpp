// Making a link: the golden games, ten minutes of the golden bot's play,
// and a recording of 11 MB (hours of it), which must not take seconds.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "i_deflate.h"

namespace {

std::string ReadGolden(const std::string& name) {
	std::ifstream in(std::string(BRAXOMEL_SOURCE_DIR) + "/tests/golden/" + name, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), {});
}

// The longest golden game's play over and over, up to size bytes: a key at
// three frames in four, about what the golden bot presses.
std::string PlayOf(size_t size) {
	std::vector<std::pair<long long, std::string>> play;
	std::istringstream lines(ReadGolden("size4.txt"));
	for (std::string line; std::getline(lines, line);)
		if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0])) && std::stoll(line) > 100)
			play.emplace_back(std::stoll(line), line.substr(line.find(' ')));
	const long long span = play.back().first - play.front().first + 1;
	std::string text = "clock 41004.5\nfps 35\n0 Enter\n";
	long long frame = 0;
	for (long long shift = 0; text.size() < size; shift += span)
		for (const auto& [at, key] : play) {
			frame = at + shift;
			text += std::to_string(frame) + key + "\n";
		}
	return text + "end " + std::to_string(frame + 1) + "\n";
}

void BM_Link(benchmark::State& state, const std::string& text) {
	size_t size = 0;
	for (auto _ : state) size = I_Deflate(text, DeflateEffort::kSmallest).size();
	state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
	state.counters["text"] = static_cast<double>(text.size());
	state.counters["deflated"] = static_cast<double>(size);
}
BENCHMARK_CAPTURE(BM_Link, golden_size4, ReadGolden("size4.txt"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Link, ten_minutes, PlayOf(176000))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Link, eleven_mb, PlayOf(11000000))->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
