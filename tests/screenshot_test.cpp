// Pictures that look like the window: the pHYs chunk of the pixels' shape
// in --shot's and F12's pictures, and F12's large picture, the small one
// blown up 5 x 6, which --shot never takes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <png.h>

#include "i_port.h"
#include "i_video.h"
#include "test_support.h"

namespace {

// A picture with something in every row and column: each pixel's index
// from its place, and a palette of 256 colours.
void DrawPattern() {
	uint8_t* screen = I_Screen();
	for (int y = 0; y < kScreenH; y++)
		for (int x = 0; x < kScreenW; x++) screen[y * kScreenW + x] = static_cast<uint8_t>(x * 7 + y * 13 + x * y);
	for (int i = 0; i < 256; i++) I_SetDac(i, i, 63 - i / 4, (i * 5) & 63);
}

// F12 on a machine set up to save its pictures in dir, at the size.
PngPicture PressF12(const std::string& dir, PictureSize size) {
	MachineConfig config;
	config.headless = true;
	config.startClock = 0.0;
	config.shotDir = dir;
	config.screenshotSize = size;
	StartTestMachine(config);
	DrawPattern();
	VideoEvents events;
	events.screenshot = true;
	I_PortEvents(events, false);
	I_StopMachine();
	PngPicture picture;
	for (const auto& entry : std::filesystem::directory_iterator(dir)) EXPECT_TRUE(ReadPng(entry.path(), &picture)) << entry.path();
	return picture;
}

TEST(Screenshots, F12sPicturesSayTheirPixelsShape) {
	const PngPicture small = PressF12(TempDir("f12_small"), PictureSize::k320x200);
	ASSERT_EQ(small.width, kScreenW);
	ASSERT_EQ(small.height, kScreenH);
	// Pixels 5 wide and 6 tall: 6 of them a unit across, 5 down.
	EXPECT_TRUE(small.hasShape);
	EXPECT_EQ(small.across, 6u);
	EXPECT_EQ(small.down, 5u);
	EXPECT_EQ(small.unit, 0) << "the shape alone, no size in metres";
	for (int y = 0; y < kScreenH; y++)
		for (int x = 0; x < kScreenW; x++)
			ASSERT_EQ(small.pixels[y * kScreenW + x], static_cast<uint8_t>(x * 7 + y * 13 + x * y)) << x << "," << y;

	const PngPicture large = PressF12(TempDir("f12_large"), PictureSize::k1600x1200);
	ASSERT_EQ(large.width, 1600);
	ASSERT_EQ(large.height, 1200);
	EXPECT_EQ(large.bitDepth, 8);
	EXPECT_EQ(large.colourType, PNG_COLOR_TYPE_PALETTE) << "still indexed";
	EXPECT_TRUE(large.hasShape);
	EXPECT_EQ(large.across, 1u);
	EXPECT_EQ(large.down, 1u);
	EXPECT_EQ(large.unit, 0);
	EXPECT_EQ(large.palette, small.palette);
	int differing = 0;
	for (int y = 0; y < 1200; y++)
		for (int x = 0; x < 1600; x++) differing += large.pixels[y * 1600 + x] != small.pixels[(y / 6) * kScreenW + x / 5];
	EXPECT_EQ(differing, 0) << "the large picture is not the small one blown up 5 x 6";
}

TEST(Screenshots, ShotsStay320x200WhateverTheSetting) {
	const std::string dir = TempDir("shot_setting");
	std::ofstream(dir + "/large.conf") << "screenshot_size = 1600x1200\n";
	std::ofstream(dir + "/keys.txt") << "clock 30000\n0 Enter\nend 130\n";
	std::string err;
	ASSERT_EQ(RunProgram({"--headless", "--config", dir + "/large.conf", "--script", dir + "/keys.txt", "--shot",
	                      "120:" + dir + "/shot.png"},
	                     &err),
	          0)
	    << err;
	PngPicture shot;
	ASSERT_TRUE(ReadPng(dir + "/shot.png", &shot));
	EXPECT_EQ(shot.width, kScreenW);
	EXPECT_EQ(shot.height, kScreenH);
	EXPECT_TRUE(shot.hasShape);
	EXPECT_EQ(shot.across, 6u);
	EXPECT_EQ(shot.down, 5u);
	EXPECT_EQ(shot.unit, 0);
}

}  // namespace
