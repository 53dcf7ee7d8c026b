// F12's and --shot's pictures encoded as PNG, at both sizes: the title's
// plasma (the busiest picture the game shows) and a frame of play in the
// largest well. F12 runs between two frames, so it must take a small part
// of one.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <vector>

#include "bench_machine.h"
#include "i_png.h"
#include "i_system.h"
#include "i_video.h"
#include "play_frame.h"
#include "screens/title_screen.h"

namespace {

struct Picture {
	std::vector<uint8_t> pixels;
	std::array<DacEntry, 256> palette;
};

Picture Shown() {
	Picture picture;
	picture.pixels.assign(I_Screen(), I_Screen() + kScreenW * kScreenH);
	std::memcpy(picture.palette.data(), I_DacTable(), sizeof picture.palette);
	I_StopMachine();
	return picture;
}

const Picture& Title() {
	static const Picture picture = [] {
		StartBenchMachine(1000.0);
		TitleScreen();
		return Shown();
	}();
	return picture;
}

const Picture& Play() {
	static const Picture picture = [] {
		StartPlayFrameBench();
		for (int i = 0; i < 100; i++) PlayFrameBenchStep();
		return Shown();
	}();
	return picture;
}

void BM_Png(benchmark::State& state, const Picture& (*picture)(), PictureSize size) {
	const Picture& p = picture();
	std::vector<uint8_t> png;
	for (auto _ : state) png = I_EncodePng(p.pixels.data(), p.palette.data(), size);
	state.counters["bytes"] = static_cast<double>(png.size());
}
BENCHMARK_CAPTURE(BM_Png, title_320x200, Title, PictureSize::k320x200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Png, title_1600x1200, Title, PictureSize::k1600x1200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Png, play_320x200, Play, PictureSize::k320x200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Png, play_1600x1200, Play, PictureSize::k1600x1200)->Unit(benchmark::kMillisecond);

}  // namespace
