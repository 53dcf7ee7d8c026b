// Finds out what in a run's pictures flashes: plays a script headless three
// times and runs the flash analyser over
//   shown    the pictures as the game makes them;
//   pixels   the game's pixels under one fixed palette (the first frame's):
//            what the drawing alone does, the palette standing still;
//   palette  the game's palette over a fixed picture that shows each of the
//            256 entries on 1/256 of it: what the palette alone does;
//   calm     the calm presentation of the pictures, with the stretches of
//            frames where it was dimmed (every colour under a tenth of the
//            light while the game's picture has one of over a fifth; a
//            colour table that jumps up from black shows so too, while calm
//            follows it, some 0.05 s).
// For each it prints the worst window and the stretches of windows over the
// limit. FRAME:PREFIX writes the game's and the calm picture at that frame to
// PREFIX-game.png and PREFIX-calm.png; FROM-TO:PREFIX those of every frame
// from FROM to TO, to PREFIX-FRAME-game.png and PREFIX-FRAME-calm.png.
//   braxomel_flash_probe SCRIPT [FPS] [FRAME:PREFIX | FROM-TO:PREFIX ...]
#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "i_calm.h"
#include "i_colour.h"
#include "i_flash.h"
#include "i_number.h"
#include "i_png.h"
#include "i_script.h"
#include "i_system.h"
#include "main_sequence.h"

namespace {

enum class Stream { kShown, kPixels, kPalette, kCalm };

// The calm stream's stretches of dimmed frames, first to last.
std::vector<std::pair<int64_t, int64_t>> dimmed;

struct Pictures {
	int64_t from, to;
	std::string prefix;
};
std::vector<Pictures> pictures;
int64_t frameNow = 0;

void WritePictures(const uint8_t* pixels, const DacEntry* palette) {
	for (const Pictures& picture : pictures) {
		if (frameNow < picture.from || frameNow > picture.to) continue;
		std::string prefix = picture.prefix;
		if (picture.from != picture.to) prefix += '-' + std::to_string(frameNow);
		std::string error;
		if (!I_WritePng(prefix + "-game.png", pixels, palette, PictureSize::k320x200, &error) ||
		    !I_WritePng(prefix + "-calm.png", I_CalmPixels(), I_CalmPalette(), PictureSize::k320x200, &error))
			std::fprintf(stderr, "braxomel_flash_probe: %s\n", error.c_str());
	}
}

double Lightest(const DacEntry* palette) {
	double most = 0;
	for (int i = 0; i < 256; i++) most = std::max(most, I_RelativeLuminance(palette[i]));
	return most;
}

// What the probe's sink feeds the analyser with, by the stream probed.
Stream probed = Stream::kShown;
std::vector<uint8_t> stripes;        // each of the 256 entries on 1/256 of the picture
std::vector<DacEntry> fixedPalette;  // the first frame's

bool ProbeFrame(const ShownFrame& frame, std::string*) {
	const uint8_t* pixels = frame.pixels;
	const DacEntry* palette = frame.palette;
	if (fixedPalette.empty()) fixedPalette.assign(palette, palette + 256);
	if (probed == Stream::kShown) I_FlashFrame(pixels, palette);
	if (probed == Stream::kPixels) I_FlashFrame(pixels, fixedPalette.data());
	if (probed == Stream::kPalette) I_FlashFrame(stripes.data(), palette);
	if (probed != Stream::kCalm) return true;
	I_CalmFrame(pixels, palette);
	I_FlashFrame(I_CalmPixels(), I_CalmPalette());
	frameNow++;
	WritePictures(pixels, palette);
	if (Lightest(I_CalmPalette()) >= 0.1 || Lightest(palette) <= 0.2) return true;
	if (dimmed.empty() || dimmed.back().second != frameNow - 1) dimmed.push_back({frameNow, frameNow});
	dimmed.back().second = frameNow;
	return true;
}

FlashReport Probe(const Script& script, int fps, Stream stream) {
	MachineConfig config;
	config.headless = true;
	config.script = script;
	config.startClock = script.clock.value_or(0);
	config.fps = fps;
	probed = stream;
	stripes.resize(kScreenW * kScreenH);
	for (size_t p = 0; p < stripes.size(); p++) stripes[p] = static_cast<uint8_t>(p % 256);
	fixedPalette.clear();
	I_FlashStart(fps);
	I_CalmStart(fps);
	std::string error;
	if (!I_StartMachine(config, {{.frame = ProbeFrame}}, &error)) {
		std::fprintf(stderr, "braxomel_flash_probe: %s\n", error.c_str());
		return {};
	}
	try {
		MainSequence();
	} catch (const ProgramEnd&) {
	}
	I_StopMachine();
	return I_FlashReport();
}

void Print(const char* name, const FlashReport& r) {
	std::printf("%-8s %zu windows over in %.1f s; worst from frame %lld (%.2f s): general %g, red %g; "
	            "whole run: general %g, red %g\n",
	            name, r.over.size(), r.seconds, static_cast<long long>(r.worst.fromFrame), r.worst.time,
	            r.worst.general, r.worst.red, r.totalGeneral, r.totalRed);
	for (size_t i = 0; i < r.over.size();) {
		size_t j = i;
		double general = 0, red = 0;
		while (j < r.over.size() && r.over[j].fromFrame == r.over[i].fromFrame + static_cast<int64_t>(j - i)) {
			general = std::max(general, r.over[j].general);
			red = std::max(red, r.over[j].red);
			j++;
		}
		std::printf("         windows from frames %lld to %lld (%.2f to %.2f s): up to general %g, red %g\n",
		            static_cast<long long>(r.over[i].fromFrame), static_cast<long long>(r.over[j - 1].fromFrame),
		            r.over[i].time, r.over[j - 1].time, general, red);
		i = j;
	}
}

}  // namespace

int main(int argc, char** argv) {
	if (argc < 2) {
		std::fprintf(stderr, "usage: braxomel_flash_probe SCRIPT [FPS] [FRAME:PREFIX ...]\n");
		return 2;
	}
	Script script;
	std::string error;
	if (!I_LoadScript(argv[1], &script, &error)) {
		std::fprintf(stderr, "braxomel_flash_probe: %s: %s\n", argv[1], error.c_str());
		return 2;
	}
	int64_t fps = script.fps.value_or(kDefaultFps);
	int next = 2;
	if (argc > 2 && std::string(argv[2]).find(':') == std::string::npos &&
	    !I_ReadNumber(argv[next++], kMinFps, kMaxFps, &fps, &error)) {
		std::fprintf(stderr, "braxomel_flash_probe: fps %s\n", error.c_str());
		return 2;
	}
	for (; next < argc; next++) {
		const std::string text = argv[next];
		const std::string frames = text.substr(0, text.find(':'));
		const size_t dash = frames.find('-');
		int64_t from = 0, to = 0;
		if (!I_ReadNumber(frames.substr(0, dash), 1, kMaxFrame, &from, &error) ||
		    !I_ReadNumber(dash == std::string::npos ? frames : frames.substr(dash + 1), from, kMaxFrame, &to, &error)) {
			std::fprintf(stderr, "braxomel_flash_probe: %s: frame %s\n", argv[next], error.c_str());
			return 2;
		}
		pictures.push_back({from, to, text.substr(text.find(':') + 1)});
	}
	std::printf("%s at %lld frames a second\n", argv[1], static_cast<long long>(fps));
	Print("shown", Probe(script, static_cast<int>(fps), Stream::kShown));
	Print("pixels", Probe(script, static_cast<int>(fps), Stream::kPixels));
	Print("palette", Probe(script, static_cast<int>(fps), Stream::kPalette));
	const FlashReport calm = Probe(script, static_cast<int>(fps), Stream::kCalm);
	Print("calm", calm);
	std::printf("         calm dimmed:%s", dimmed.empty() ? " never" : "");
	for (const auto& [first, last] : dimmed)
		std::printf(" frames %lld to %lld (%.2f to %.2f s);", static_cast<long long>(first), static_cast<long long>(last),
		            static_cast<double>(first) / fps, static_cast<double>(last) / fps);
	std::printf("\n");
	return 0;
}
