// Finds out what in a run's pictures flashes: plays a script headless three
// times and runs the flash analyser over
//   shown    the pictures as the game makes them;
//   pixels   the game's pixels under one fixed palette (the first frame's):
//            what the drawing alone does, the palette standing still;
//   palette  the game's palette over a fixed picture that shows each of the
//            256 entries on 1/256 of it: what the palette alone does;
//   calm     the calm presentation of the pictures, with how many of its
//            pixels show another index than the game's.
// For each it prints the worst window and the stretches of windows over the
// limit. FRAME:PREFIX writes the game's and the calm picture at that frame to
// PREFIX-game.png and PREFIX-calm.png.
//   braxomel_flash_probe SCRIPT [FPS] [FRAME:PREFIX ...]
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "i_calm.h"
#include "i_flash.h"
#include "i_number.h"
#include "i_png.h"
#include "i_script.h"
#include "i_system.h"
#include "main_sequence.h"

namespace {

enum class Stream { kShown, kPixels, kPalette, kCalm };

// The calm stream's pixels that differ from the game's: the most in a
// frame, and pixel-frames in all.
int64_t mostHeld = 0, mostHeldAt = 0, held = 0;

struct Picture {
	int64_t frame;
	std::string prefix;
};
std::vector<Picture> pictures;
int64_t frameNow = 0;

void WritePictures(const uint8_t* pixels, const DacEntry* palette) {
	for (const Picture& picture : pictures) {
		if (picture.frame != frameNow) continue;
		std::string error;
		if (!I_WritePng(picture.prefix + "-game.png", pixels, palette, PictureSize::k320x200, &error) ||
		    !I_WritePng(picture.prefix + "-calm.png", I_CalmPixels(), I_CalmPalette(), PictureSize::k320x200, &error))
			std::fprintf(stderr, "braxomel_flash_probe: %s\n", error.c_str());
	}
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
	int64_t differ = 0;
	for (int p = 0; p < kScreenW * kScreenH; p++) differ += I_CalmPixels()[p] != pixels[p];
	if (differ > mostHeld) {
		mostHeld = differ;
		mostHeldAt = frameNow;
	}
	held += differ;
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
		int64_t frame = 0;
		if (!I_ReadNumber(text.substr(0, text.find(':')), 1, kMaxFrame, &frame, &error)) {
			std::fprintf(stderr, "braxomel_flash_probe: %s: frame %s\n", argv[next], error.c_str());
			return 2;
		}
		pictures.push_back({frame, text.substr(text.find(':') + 1)});
	}
	std::printf("%s at %lld frames a second\n", argv[1], static_cast<long long>(fps));
	Print("shown", Probe(script, static_cast<int>(fps), Stream::kShown));
	Print("pixels", Probe(script, static_cast<int>(fps), Stream::kPixels));
	Print("palette", Probe(script, static_cast<int>(fps), Stream::kPalette));
	const FlashReport calm = Probe(script, static_cast<int>(fps), Stream::kCalm);
	Print("calm", calm);
	std::printf("         calm pixels held: at most %lld in a frame (frame %lld), %.1f a frame on average\n",
	            static_cast<long long>(mostHeld), static_cast<long long>(mostHeldAt),
	            static_cast<double>(held) / std::max<int64_t>(1, calm.frames));
	return 0;
}
