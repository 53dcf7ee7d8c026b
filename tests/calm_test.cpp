// The calm presentation against pictures made for it: what flashes is
// calmed so that the flash analyser finds no window over the limit, at any
// frame rate, and what does not flash is shown as the game shows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "i_calm.h"
#include "i_colour.h"
#include "i_flash.h"

namespace {

constexpr int kPixels = kScreenW * kScreenH;
constexpr DacEntry kBlack{0, 0, 0}, kWhite{63, 63, 63}, kRed{63, 0, 0};

// A picture at a given frame (from 0), written into pixels and palette.
using Picture = std::function<void(int frame, std::vector<uint8_t>* pixels, DacEntry* palette)>;

// The first `rows` rows of the picture show entry 1, whose colour toggles
// `flashes` times a second; the rest is entry 2, a steady grey.
Picture PaletteToggle(int fps, double flashes, int rows = kScreenH, DacEntry on = kWhite) {
	return [=](int frame, std::vector<uint8_t>* pixels, DacEntry* palette) {
		pixels->assign(kPixels, 2);
		std::fill(pixels->begin(), pixels->begin() + rows * kScreenW, 1);
		palette[2] = {30, 30, 30};
		palette[1] = static_cast<int>(frame * 2 * flashes / fps) % 2 ? on : kBlack;
	};
}

// The first `rows` rows switch between black and white indices every frame.
Picture IndexFlicker(int rows) {
	return [=](int frame, std::vector<uint8_t>* pixels, DacEntry* palette) {
		pixels->assign(kPixels, 2);
		std::fill(pixels->begin(), pixels->begin() + rows * kScreenW, static_cast<uint8_t>(frame % 2 ? 3 : 4));
		palette[2] = {30, 30, 30};
		palette[3] = kBlack;
		palette[4] = kWhite;
	};
}

// Both at once: the first `rows` rows switch between entries 3 and 4 every
// frame, the rest shows entry 1, and every entry toggles between black and
// white `flashes` times a second, 4 against the others.
Picture FlickerOnAToggle(int fps, double flashes, int rows) {
	return [=](int frame, std::vector<uint8_t>* pixels, DacEntry* palette) {
		pixels->assign(kPixels, 1);
		std::fill(pixels->begin(), pixels->begin() + rows * kScreenW, static_cast<uint8_t>(frame % 2 ? 3 : 4));
		const bool on = static_cast<int>(frame * 2 * flashes / fps) % 2;
		palette[1] = palette[3] = on ? kWhite : kBlack;
		palette[4] = on ? kBlack : kWhite;
	};
}

struct Shown {
	FlashReport game, calm;
	bool calmWasGame = true;  // the calm picture was the game's at every frame
};

Shown Play(const Picture& picture, int fps, int frames) {
	std::vector<uint8_t> pixels;
	DacEntry palette[256] = {};
	Shown run;
	I_CalmStart(fps);
	I_FlashStart(fps);
	for (int f = 0; f < frames; f++) {
		picture(f, &pixels, palette);
		I_CalmFrame(pixels.data(), palette);
		I_FlashFrame(I_CalmPixels(), I_CalmPalette());
		run.calmWasGame = run.calmWasGame && std::equal(pixels.begin(), pixels.end(), I_CalmPixels()) &&
		                  std::equal(palette, palette + 256, I_CalmPalette());
	}
	run.calm = I_FlashReport();
	I_FlashStart(fps);
	for (int f = 0; f < frames; f++) {
		picture(f, &pixels, palette);
		I_FlashFrame(pixels.data(), palette);
	}
	run.game = I_FlashReport();
	return run;
}


struct Flashing {
	const char* name;
	int fps;
	Picture picture;
	friend void PrintTo(const Flashing& c, std::ostream* out) { *out << c.name; }
};

std::vector<Flashing> FlashingPictures() {
	return {
	    {"Toggle10At120", 120, PaletteToggle(120, 10)},
	    {"Toggle10At35", 35, PaletteToggle(35, 10)},
	    {"Toggle10At1000", 1000, PaletteToggle(1000, 10)},
	    {"Toggle4JustOverTheLimit", 120, PaletteToggle(120, 4)},
	    {"RedAgainstBlack", 120, PaletteToggle(120, 10, kScreenH, kRed)},
	    {"AThirdOfThePixelsFlickering", 35, IndexFlicker(kScreenH / 3)},
	    {"AThirdOfThePixelsFlickeringAt1000", 1000, IndexFlicker(kScreenH / 3)},
	    {"AllOfThem", 60, IndexFlicker(kScreenH)},
	    {"AThirdFlickeringWhileTheTableFlashes", 35, FlickerOnAToggle(35, 10, kScreenH / 3)},
	    {"AllFlickeringWhileTheTableFlashesAt120", 120, FlickerOnAToggle(120, 4, kScreenH)},
	};
}

}  // namespace

// Each picture flashes over the limit as the game would show it; calm, no
// window is: the whole picture toggling (its colour table), and its pixels
// flickering over a large part of it.
class CalmFlashing : public ::testing::TestWithParam<Flashing> {};

TEST_P(CalmFlashing, NoWindowIsOverTheLimitAtAnyRate) {
	const Flashing& c = GetParam();
	const Shown run = Play(c.picture, c.fps, 2 * c.fps);
	EXPECT_FALSE(run.game.over.empty()) << "the picture does not flash";
	EXPECT_TRUE(run.calm.over.empty()) << run.calm.over.size() << " windows over";
	EXPECT_LE(run.calm.worst.general, 2);
	EXPECT_EQ(run.calm.worst.red, 0);
}

INSTANTIATE_TEST_SUITE_P(, CalmFlashing, ::testing::ValuesIn(FlashingPictures()),
                         [](const auto& param) { return std::string(param.param.name); });

// What does not flash, or flashes on too small a part of the picture to
// count, is shown exactly as the game shows it.
TEST(Calm, ShowsTheGamesPictureWhereNothingFlashes) {
	struct Case {
		const char* name;
		int fps;
		Picture picture;
	};
	const Case cases[] = {
	    {"a still picture", 35, PaletteToggle(35, 0)},
	    {"a slow fade", 35,
	     [](int frame, std::vector<uint8_t>* pixels, DacEntry* palette) {
		     pixels->assign(kPixels, 1);
		     const auto level = static_cast<uint8_t>(std::min(63, frame / 4));
		     palette[1] = {level, level, level};
	     }},
	    {"a flicker on a tenth of the picture", 35, IndexFlicker(kScreenH / 10)},
	    {"one change of every pixel", 35,
	     [](int frame, std::vector<uint8_t>* pixels, DacEntry* palette) {
		     pixels->assign(kPixels, frame < 20 ? 5 : 6);
		     palette[5] = kWhite;
		     palette[6] = {10, 20, 30};
	     }},
	};
	for (const Case& c : cases) EXPECT_TRUE(Play(c.picture, c.fps, 3 * c.fps).calmWasGame) << c.name;
}

// A cut from black to white is shown as a change over half a second of game
// time, whatever the frame rate.
TEST(Calm, ChangesTakeTheSameGameTimeAtEveryRate) {
	for (const int fps : {10, 30, 120, 1000}) {
		I_CalmStart(fps);
		const std::vector<uint8_t> pixels(kPixels, 1);
		DacEntry palette[256] = {};
		std::vector<double> light;  // at 0.1 s, 0.2 s ... after the cut
		for (int f = 0; f <= fps; f++) {
			palette[1] = f == 0 ? kBlack : kWhite;
			I_CalmFrame(pixels.data(), palette);
			if (f > 0 && (10 * f) % fps == 0) light.push_back(I_RelativeLuminance(I_CalmPalette()[1]));
		}
		ASSERT_EQ(light.size(), 10u) << fps;
		for (size_t k = 0; k < 4; k++) EXPECT_NEAR(light[k], 0.2 * static_cast<double>(k + 1), 0.05) << fps << " fps";
		EXPECT_EQ(light[4], 1) << fps << " fps";
	}
}

// A flicker over a large part of the picture dims the whole of it, at its
// third change, and the light is back some 0.7 s of game time after it
// stops (a quarter of a second still, then 2 a second up from the dimming),
// at every rate; the indices are the game's all along.
TEST(Calm, DimsTheWholePictureWhileAWideFlickerLasts) {
	const Picture flicker = IndexFlicker(kScreenH / 3);
	for (const int fps : {35, 120, 1000}) {
		I_CalmStart(fps);
		std::vector<uint8_t> pixels;
		DacEntry palette[256] = {};
		int dimmedAt = -1, backAt = -1;
		bool sameIndices = true;
		for (int f = 0; f < 4 * fps; f++) {
			flicker(std::min(f, 2 * fps), &pixels, palette);  // still from two seconds on
			I_CalmFrame(pixels.data(), palette);
			sameIndices = sameIndices && std::equal(pixels.begin(), pixels.end(), I_CalmPixels());
			const bool dimmed = std::all_of(I_CalmPalette(), I_CalmPalette() + 256,
			                                [](DacEntry c) { return I_RelativeLuminance(c) < 0.1; });
			if (dimmed && dimmedAt < 0) dimmedAt = f;
			if (f > 2 * fps && std::equal(palette, palette + 256, I_CalmPalette()) && backAt < 0) backAt = f;
		}
		EXPECT_TRUE(sameIndices) << fps << " fps";
		EXPECT_EQ(dimmedAt, 3) << fps << " fps";
		EXPECT_NEAR(static_cast<double>(backAt - 2 * fps) / fps, 0.7, 0.1) << fps << " fps";
	}
}

TEST(Calm, ShowsNoSaturatedRed) {
	const std::vector<uint8_t> pixels(kPixels, 0);
	DacEntry palette[256] = {};
	for (int i = 0; i < 256; i++)
		palette[i] = {static_cast<uint8_t>(i % 64), static_cast<uint8_t>(i / 64 * 3), static_cast<uint8_t>(i / 128)};
	palette[255] = kRed;
	I_CalmStart(35);
	I_CalmFrame(pixels.data(), palette);
	for (int i = 0; i < 256; i++) {
		EXPECT_FALSE(I_SaturatedRed(I_CalmPalette()[i])) << i;
		if (!I_SaturatedRed(palette[i])) {
			EXPECT_EQ(I_CalmPalette()[i], palette[i]) << i;
		}
	}
	// Still a red: all the red, a little green and blue.
	const DacEntry red = I_CalmPalette()[255];
	EXPECT_EQ(red.r, 63);
	EXPECT_LT(red.g, 32);
	EXPECT_EQ(red.g, red.b);
}

TEST(Calm, SaysWhenItsPictureChanged) {
	std::vector<uint8_t> pixels(kPixels, 1);
	DacEntry palette[256] = {};
	palette[1] = kWhite;
	I_CalmStart(35);
	EXPECT_TRUE(I_CalmFrame(pixels.data(), palette));
	EXPECT_FALSE(I_CalmFrame(pixels.data(), palette));
	pixels[100] = 2;
	EXPECT_TRUE(I_CalmFrame(pixels.data(), palette));
	EXPECT_EQ(I_CalmPixels()[100], 2);
	EXPECT_FALSE(I_CalmFrame(pixels.data(), palette));
	palette[1] = kBlack;  // on its way there for a quarter of a second
	for (int f = 0; f < 8; f++) EXPECT_TRUE(I_CalmFrame(pixels.data(), palette)) << f;
}
