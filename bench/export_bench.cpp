// The export's speed per format at its default size: five seconds of play
// (the largest well, the cycling palette, the shimmering piece) exported
// whole, from opening the file to renaming it into place. x_real_time is
// game seconds exported per second of the clock on the wall: the encoders
// run threads of their own, so the time is the wall's.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <vector>

#include "i_export.h"
#include "i_system.h"
#include "i_video.h"
#include "play_frame.h"

namespace {

constexpr int kFps = 35;
constexpr int kFrames = 5 * kFps;

struct Picture {
	std::vector<uint8_t> pixels;
	std::array<DacEntry, 256> palette;
};

const std::vector<Picture>& PlayPictures() {
	static const std::vector<Picture> pictures = [] {
		std::vector<Picture> made;
		StartPlayFrameBench();
		for (int i = 0; i < kFrames; i++) {
			PlayFrameBenchStep();
			Picture p;
			p.pixels.assign(I_Screen(), I_Screen() + kScreenW * kScreenH);
			std::memcpy(p.palette.data(), I_DacTable(), sizeof p.palette);
			made.push_back(std::move(p));
		}
		I_StopMachine();
		return made;
	}();
	return pictures;
}

void BM_Export(benchmark::State& state, const char* extension) {
	const std::vector<Picture>& pictures = PlayPictures();
	const std::string path = (std::filesystem::temp_directory_path() / "braxomel-bench").string() + extension;
	ExportFormat format{};
	I_ExportFormatOf(path, &format);
	int width = 0, height = 0;
	I_DefaultExportSize(format, ExportQuality::Share, &width, &height);
	for (auto _ : state) {
		std::string error;
		bool ok = I_OpenExport({path, format, width, height, kFps, {}, false}, &error);
		for (size_t i = 0; ok && i < pictures.size(); i++)
			ok = I_ExportFrame(pictures[i].pixels.data(), pictures[i].palette.data(), &error);
		if (!ok || !I_FinishExport(&error)) {
			state.SkipWithError(error.c_str());
			break;
		}
	}
	std::error_code ignored;
	std::filesystem::remove(path, ignored);
	state.SetItemsProcessed(state.iterations() * kFrames);
	state.counters["x_real_time"] =
	    benchmark::Counter(static_cast<double>(state.iterations()) * kFrames / kFps, benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_Export, avi, ".avi")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, mkv, ".mkv")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, mp4, ".mp4")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, webm, ".webm")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, gif, ".gif")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
