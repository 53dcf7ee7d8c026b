// Pictures that look like the window: the pHYs chunk of the pixels' shape
// in --shot's and F12's pictures, and F12's large picture, the small one
// blown up 5 x 6, which --shot never takes. Our own encoder's files read
// back exactly in decoders of other hands: libpng, zlib and FFmpeg.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>

#include "i_png.h"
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

uint32_t WordAt(const std::string& bytes, size_t at) {
	uint32_t word = 0;
	for (size_t i = 0; i < 4; i++) word = word << 8 | static_cast<uint8_t>(bytes[at + i]);
	return word;
}

// Each size's file, read by libpng, by zlib chunk by chunk, and by FFmpeg:
// the screen's indices (blown up when large), the colour table widened, the
// pixels' shape, every check right.
TEST(Screenshots, OurPngsReadBackExactlyElsewhere) {
	const std::string dir = TempDir("png_elsewhere");
	StartTestMachine();
	DrawPattern();
	const std::vector<uint8_t> screen(I_Screen(), I_Screen() + kScreenW * kScreenH);
	const std::vector<DacEntry> palette(I_DacTable(), I_DacTable() + 256);
	I_StopMachine();
	const struct {
		PictureSize size;
		int across, down;  // each pixel's block
		uint32_t shapeAcross, shapeDown;
		const char* aspect;
	} cases[] = {{PictureSize::k320x200, 1, 1, 6, 5, "6:5"}, {PictureSize::k1600x1200, 5, 6, 1, 1, "1:1"}};
	for (const auto& c : cases) {
		const int width = kScreenW * c.across, height = kScreenH * c.down;
		std::vector<uint8_t> pixels, colours;
		for (int y = 0; y < height; y++)
			for (int x = 0; x < width; x++) pixels.push_back(screen[(y / c.down) * kScreenW + x / c.across]);
		for (const DacEntry& e : palette) colours.insert(colours.end(), {I_Widen6(e.r), I_Widen6(e.g), I_Widen6(e.b)});
		const std::string path = dir + "/" + std::to_string(width) + ".png";
		std::string error;
		ASSERT_TRUE(I_WritePng(path, screen.data(), palette.data(), c.size, &error)) << error;

		PngPicture png;
		ASSERT_TRUE(ReadPng(path, &png));
		EXPECT_EQ(png.width, width);
		EXPECT_EQ(png.height, height);
		EXPECT_EQ(png.bitDepth, 8);
		EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_PALETTE);
		EXPECT_TRUE(png.pixels == pixels) << width << ": libpng reads other indices";
		EXPECT_EQ(png.palette, colours);
		EXPECT_TRUE(png.hasShape);
		EXPECT_EQ(png.across, c.shapeAcross);
		EXPECT_EQ(png.down, c.shapeDown);
		EXPECT_EQ(png.unit, 0);

		// The chunks in their order, each one's CRC right, and the rows a zlib
		// stream whose own check holds, each row unfiltered.
		const std::string file = ReadFileText(path);
		ASSERT_EQ(file.substr(0, 8), "\x89PNG\r\n\x1a\n");
		std::string types, idat;
		for (size_t at = 8; at + 12 <= file.size();) {
			const uint32_t length = WordAt(file, at);
			ASSERT_LE(at + 12 + length, file.size());
			const std::string type = file.substr(at + 4, 4);
			types += type + " ";
			const auto* typeAndData = reinterpret_cast<const Bytef*>(file.data() + at + 4);
			EXPECT_EQ(WordAt(file, at + 8 + length), crc32(0, typeAndData, 4 + length)) << type;
			if (type == "IDAT") idat += file.substr(at + 8, length);
			at += 12 + length;
		}
		EXPECT_EQ(types, "IHDR pHYs sRGB PLTE IDAT IEND ");
		std::string rows(static_cast<size_t>(height) * (width + 1) + 1, '\0');
		uLongf size = rows.size();
		ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(rows.data()), &size, reinterpret_cast<const Bytef*>(idat.data()),
		                     idat.size()),
		          Z_OK);
		ASSERT_EQ(size, rows.size() - 1);
		for (int y = 0; y < height; y++) ASSERT_EQ(rows[static_cast<size_t>(y) * (width + 1)], '\0') << "row " << y;

		// FFmpeg: the indices, then its palette of 256 entries as blue, green,
		// red and alpha; and the pixels' shape from pHYs.
		std::string decoded, err;
		ASSERT_EQ(RunCommand({"ffmpeg", "-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "pal8", "-"}, &err, &decoded), 0)
		    << err;
		ASSERT_EQ(decoded.size(), pixels.size() + 1024);
		EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), decoded.begin(),
		                       [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); }))
		    << width << ": FFmpeg reads other indices";
		for (int i = 0; i < 256; i++)
			for (int k = 0; k < 3; k++)
				ASSERT_EQ(static_cast<uint8_t>(decoded[pixels.size() + 4 * i + 2 - k]), colours[3 * i + k]) << i;
		std::string probed;
		ASSERT_EQ(RunCommand({"ffprobe", "-v", "error", "-show_entries", "stream=sample_aspect_ratio", "-of", "csv=p=0", path},
		                     &err, &probed),
		          0)
		    << err;
		EXPECT_EQ(probed, std::string(c.aspect) + "\n");
	}
}

}  // namespace
