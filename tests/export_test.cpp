// The export in-process: its options, the progress line, the GIF writer's
// frames, delays and colour tables, and where the picture lies in a video
// of another shape. The runs of the program are in e2e_export_test.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "export_support.h"
#include "i_export.h"
#include "i_export_picture.h"
#include "command_line.h"
#include "test_support.h"

namespace {

// ---- Options --------------------------------------------------------------

struct OptionCase {
	// The row's own options; the test puts a --script in front of them.
	std::vector<std::string> args;
	ExportFormat format;
	int width, height;
	int64_t from;
	std::optional<int64_t> to;
	// The members from here on have defaults, so a row names them only where its options change
	// them.
	ExportQuality quality = ExportQuality::Share;
	std::optional<int64_t> last = {};
	bool halfRate = false;
};

// Each row gives the options and the whole request they should make, defaults included: `from` is
// 1 when not given, while `to` and `last` stay empty. The rows also vary the order of the options,
// the --option=value form, upper-case extensions and the sign between width and height.
TEST(ExportOptions, TheFormatComesFromTheExtensionAndTheSizeFromItsDefaultOrTheOption) {
	const OptionCase cases[] = {
	    {{"--export", "a.avi"}, ExportFormat::Avi, 320, 200, 1, {}},
	    {{"--export", "dir.x/A.MKV"}, ExportFormat::Matroska, 320, 200, 1, {}},
	    {{"--export=a.mp4"}, ExportFormat::Mp4, 960, 720, 1, {}},
	    {{"--export", "a.webm"}, ExportFormat::WebM, 960, 720, 1, {}},
	    {{"--export", "a.webm", "--export-quality", "high"}, ExportFormat::WebM, 1600, 1200, 1, {},
	     ExportQuality::High},
	    {{"--export-quality=high", "--export", "a.mp4"}, ExportFormat::Mp4, 1600, 1200, 1, {}, ExportQuality::High},
	    {{"--export", "a.mp4", "--export-quality", "share"}, ExportFormat::Mp4, 960, 720, 1, {}},
	    {{"--export", "a.webm", "--export-size", "1280x960"}, ExportFormat::WebM, 1280, 960, 1, {}},
	    {{"--export", "a.mp4", "--export-size", "640x480", "--export-quality", "high"}, ExportFormat::Mp4, 640, 480,
	     1, {}, ExportQuality::High},
	    {{"--export-size", "1920\xC3\x97" "1080", "--export", "a.mp4"}, ExportFormat::Mp4, 1920, 1080, 1, {}},
	    {{"--export", "a.gif"}, ExportFormat::Gif, 320, 200, 1, {}},
	    {{"--export", "a.gif", "--export-size", "960X600"}, ExportFormat::Gif, 960, 600, 1, {}},
	    {{"--export", "a.gif", "--export-half-rate"}, ExportFormat::Gif, 320, 200, 1, {}, ExportQuality::Share, {},
	     true},
	    {{"--export", "a.avi", "--export-size", "320x200", "--from", "10", "--to", "10"}, ExportFormat::Avi, 320,
	     200, 10, 10},
	    {{"--to", "99", "--export", "a.gif"}, ExportFormat::Gif, 320, 200, 1, 99},
	    {{"--export", "a.webm", "--last", "30"}, ExportFormat::WebM, 960, 720, 1, {}, ExportQuality::Share, 30},
	    {{"--last", "5", "--to", "700", "--export", "a.gif"}, ExportFormat::Gif, 320, 200, 1, 700,
	     ExportQuality::Share, 5},
	};
	for (const OptionCase& c : cases) {
		std::vector<std::string> args{"--script", "keys.txt"};
		args.insert(args.end(), c.args.begin(), c.args.end());
		CommandLine line;
		std::string error;
		ASSERT_TRUE(ParseCommandLine(args, &line, &error)) << error;
		ASSERT_TRUE(line.exportRequest);
		const ExportRequest& r = *line.exportRequest;
		EXPECT_EQ(r.format, c.format) << c.args[1];
		EXPECT_EQ(r.width, c.width) << c.args[1];
		EXPECT_EQ(r.height, c.height) << c.args[1];
		EXPECT_EQ(r.from, c.from);
		EXPECT_EQ(r.to, c.to);
		EXPECT_EQ(r.quality, c.quality) << c.args[1];
		EXPECT_EQ(r.last, c.last) << c.args[1];
		EXPECT_EQ(r.halfRate, c.halfRate) << c.args[1];
		EXPECT_TRUE(line.machine.headless) << "an export runs headless";
	}
}

// Each row breaks one rule and names the text the error must contain. The first row of a kind
// tends to hold the longer message and later ones a part of it, as the comparison is a search
// within the error.
TEST(ExportOptions, BadFormatsSizesAndRangesAreRefused) {
	const struct {
		std::vector<std::string> args;
		std::string message;
	} cases[] = {
	    {{"--export", "a.mov"}, "bad value for --export: \"a.mov\" does not end in .avi, .mkv, .mp4, .webm or .gif"},
	    {{"--export", "mp4"}, "does not end in"},
	    {{"--export", "dir/.gif"}, "does not end in"},
	    {{"--export", ""}, "option --export needs a file name"},
	    {{"--export", "a.mp4", "--export-size", "1600"}, "bad value for --export-size: \"1600\" is not WIDTHxHEIGHT"},
	    {{"--export", "a.mp4", "--export-size", "x1200"}, "is not WIDTHxHEIGHT"},
	    {{"--export", "a.mp4", "--export-size", "1600x-2"}, "is not WIDTHxHEIGHT"},
	    {{"--export", "a.mp4", "--export-size", "1601x1200"}, "1601x1200: yuv420p needs an even width and height"},
	    {{"--export", "a.webm", "--export-size", "318x240"}, "318x240: the video is 320x240 to 7680x4320"},
	    {{"--export", "a.mp4", "--export-size", "7682x4320"}, "the video is 320x240 to 7680x4320"},
	    {{"--export", "a.avi", "--export-size", "640x400"},
	     "640x400: the archive is the picture as recorded, 320x200"},
	    {{"--export", "a.mkv", "--export-size", "1600x1200"}, "the archive is the picture as recorded"},
	    {{"--export", "a.gif", "--export-size", "640x480"}, "640x480: a GIF is 320x200, 640x400 or 960x600"},
	    {{"--export", "a.gif", "--export-size", "1280x800"}, "a GIF is 320x200, 640x400 or 960x600"},
	    {{"--export", "a.gif", "--from", "0"}, "bad value for --from: 0 is out of range"},
	    {{"--export", "a.gif", "--from", "20", "--to", "19"}, "--to comes before --from"},
	    {{"--export", "a.mp4", "--export-quality", "best"}, "bad value for --export-quality: \"best\" is not share or high"},
	    {{"--export", "a.mp4", "--export-quality", "High"}, "is not share or high"},
	    {{"--export", "a.gif", "--export-quality", "high"}, "--export-quality is an .mp4's or a .webm's"},
	    {{"--export", "a.mkv", "--export-quality", "high"}, "--export-quality is an .mp4's or a .webm's"},
	    {{"--export", "a.mp4", "--export-half-rate"}, "--export-half-rate is a GIF's"},
	    {{"--export", "a.webm", "--last", "0"}, "bad value for --last: 0 is out of range"},
	    {{"--export", "a.webm", "--last", "30", "--from", "50"}, "--last and --from are two starts: give one"},
	    {{"--export-size", "640x400"}, "--export-size, --export-quality, --from, --to and --last need --export"},
	    {{"--to", "5"}, "need --export"},
	    {{"--last", "5"}, "need --export"},
	    {{"--export-half-rate"}, "need --export"},
	};
	for (const auto& c : cases) {
		// The script is given so that the row's own mistake is what gets refused, and not the
		// missing --script, which is tested by itself at the end.
		std::vector<std::string> args{"--script", "keys.txt"};
		args.insert(args.end(), c.args.begin(), c.args.end());
		CommandLine line;
		std::string error;
		EXPECT_FALSE(ParseCommandLine(args, &line, &error)) << c.message;
		EXPECT_NE(error.find(c.message), std::string::npos) << error;
	}
	CommandLine line;
	std::string error;
	EXPECT_FALSE(ParseCommandLine({"--export", "a.mp4"}, &line, &error));
	EXPECT_EQ(error, "--export needs --script: the run it exports");
}

// ---- The quality settings -------------------------------------------------

// The level in a browser's codec string is the smallest that holds the
// picture at the rate: too low a level and the encoder refuses the clip.
TEST(ExportQualitySettings, TheBrowsersCodecStringNamesTheLevelThePictureAndRateNeed) {
	// The last two hex digits of an avc1 string are ten times the level: 1F is 31, for level 3.1.
	// 960x720 is 60 by 45 macroblocks, 2700 a frame; at 35 fps that is 94500 a second, at 60 fps
	// 162000, which needs the next level. In a vp09 string the level is the third field, in
	// decimal: 31 is 3.1.
	const struct {
		ExportFormat format;
		int width, height, fps;
		const char* codec;
	} cases[] = {
	    {ExportFormat::Mp4, 960, 720, 35, "avc1.64001F"},     // 3.1
	    {ExportFormat::Mp4, 960, 720, 60, "avc1.640020"},     // 3.2: 162000 macroblocks a second
	    {ExportFormat::Mp4, 1600, 1200, 35, "avc1.64002A"},   // 4.2: 262500 is past 4.1's 245760
	    {ExportFormat::Mp4, 320, 240, 35, "avc1.64000D"},     // 1.3
	    {ExportFormat::Mp4, 7680, 4320, 1000, "avc1.64003E"}, // past every level: the last
	    {ExportFormat::WebM, 960, 720, 35, "vp09.00.31.08"},
	    {ExportFormat::WebM, 960, 720, 60, "vp09.00.40.08"},
	    {ExportFormat::WebM, 1600, 1200, 35, "vp09.00.40.08"},
	    {ExportFormat::WebM, 320, 240, 35, "vp09.00.20.08"},  // 76800 samples: past 1.1's 73728
	    {ExportFormat::WebM, 7680, 4320, 1000, "vp09.00.62.08"},
	};
	for (const auto& c : cases)
		EXPECT_EQ(I_WebCodecString(c.format, c.width, c.height, c.fps), c.codec)
		    << c.width << "x" << c.height << " at " << c.fps;
}

// The page's encoder reads the same table as FFmpeg's: each format and
// quality once, with its size, cap and quality.
TEST(ExportQualitySettings, ThePageGetsEveryFormatAndQualityAtItsRate) {
	const std::string json = I_ClipSettingsJson(50);
	// rfind with position 0 can match only at the very start, so this is a test of the prefix. The
	// key frame interval is counted in frames: 250 at 50 fps is five seconds.
	EXPECT_EQ(json.rfind("{\"fps\":50,\"keyFrameInterval\":250,\"clips\":[{", 0), 0u) << json;
	for (const ExportFormat format : {ExportFormat::Mp4, ExportFormat::WebM})
		for (const ExportQuality quality : {ExportQuality::Share, ExportQuality::High}) {
			const ShareSettings& s = I_ShareSettings(format, quality);
			EXPECT_EQ(s.format, format);
			EXPECT_EQ(s.quality, quality);
			// The expected object is put together by hand, so the names and order of its fields
			// are fixed here too, and a change in the JSON has to be made in this string as well.
			// A kbps of 0 means there is no cap: the mode is then "quantizer" instead of
			// "variable".
			const std::string clip = std::string("{\"format\":\"") + (format == ExportFormat::Mp4 ? "mp4" : "webm") +
			                         "\",\"quality\":\"" + I_ExportQualityName(quality) + "\",\"width\":" +
			                         std::to_string(s.width) + ",\"height\":" + std::to_string(s.height) +
			                         ",\"codec\":\"" + I_WebCodecString(format, s.width, s.height, 50) +
			                         "\",\"bitrateMode\":\"" + (s.kbps ? "variable" : "quantizer") +
			                         "\",\"bitrate\":" + std::to_string(s.pageKbps * 1000) +
			                         ",\"quantizer\":" + std::to_string(s.crf) + "}";
			EXPECT_NE(json.find(clip), std::string::npos) << clip << " is not in " << json;
			int width = 0, height = 0;
			I_DefaultExportSize(format, quality, &width, &height);
			// Cross-multiplied to stay in whole numbers: 960 * 3 and 720 * 4 are both 2880.
			EXPECT_EQ(width * 3, height * 4) << "4:3";
			EXPECT_EQ(width, s.width);
			// The page keeps to the cap where there is one.
			if (s.kbps) {
				EXPECT_EQ(s.pageKbps, s.kbps);
			}
			EXPECT_GT(s.pageKbps, 0);
		}
	// A 30 s clip to share stays within 8 MB, its buffer too.
	const ShareSettings& mp4 = I_ShareSettings(ExportFormat::Mp4, ExportQuality::Share);
	// Thirty seconds at the cap plus one full buffer, in kilobits, turned into bytes. The bound of
	// 7500000 bytes is 60000 kilobits and leaves the rest of the 8 MB for sound of the container's
	// own data and the like.
	EXPECT_LE((mp4.kbps * 30 + mp4.bufferKbits) * 1000 / 8, 7500000);
	EXPECT_EQ(json.back(), '}');
}

// ---- Progress -------------------------------------------------------------

TEST(ExportProgress, SaysHowFarHowFastAgainstTheGameAndHowLongIsLeft) {
	// In the second row 350 frames at 35 fps are 10 s of game made in 2 s, hence 5.0x; the 700
	// frames left at 175 a second take 4 s. In the fifth, 129465 frames at 17.5 a second take 7398
	// s, shown as 2:03:18. With no time elapsed there is no speed to show, without a total there
	// is no percentage, and a count past its total stays at 100 %.
	const struct {
		int64_t done;
		std::optional<int64_t> total;
		double seconds;
		int fps;
		const char* text;
	} cases[] = {
	    {0, 1000, 0.0, 35, "frame 0 of 1000 (0 %)"},
	    {350, 1050, 2.0, 35, "frame 350 of 1050 (33 %), 5.0x real time, 0:04 left"},
	    {700, 700, 4.0, 35, "frame 700 of 700 (100 %), 5.0x real time"},
	    {70, {}, 4.0, 35, "frame 70, 0.5x real time"},
	    {35, 35 * 3700, 2.0, 35, "frame 35 of 129500 (0 %), 0.5x real time, 2:03:18 left"},
	    {100, 50, 1.0, 50, "frame 100 of 50 (100 %), 2.0x real time"},  // a guess that fell short
	};
	for (const auto& c : cases) EXPECT_EQ(I_ExportProgressText(c.done, c.total, c.seconds, c.fps), c.text);
}

// ---- The GIF writer -------------------------------------------------------

struct Picture {
	// One palette index per pixel, row by row. A new picture is all index 0 with an all-black
	// palette.
	std::vector<uint8_t> pixels = std::vector<uint8_t>(kScreenW * kScreenH);
	DacEntry palette[256]{};
};

// Vertical stripes 8 pixels wide that use indices 0 to 3 in turn: column 40 is 40 / 8 = 5, so
// index 1. `shift` touches only the red of the palette: entry 1 has red 13 at shift 0 and 18 at
// shift 5. Two calls therefore give the same indices in other colours, which is what the palette
// tests need. Red wraps at 64, so shift 64 equals shift 0.
Picture Stripes(int shift) {
	Picture p;
	for (int i = 0; i < kScreenW * kScreenH; i++) p.pixels[size_t(i)] = static_cast<uint8_t>((i % kScreenW / 8) % 4);
	for (int i = 0; i < 256; i++)
		p.palette[i] = {static_cast<uint8_t>((i * 13 + shift) & 63), static_cast<uint8_t>(i & 63),
		                static_cast<uint8_t>(63 - (i & 63))};
	return p;
}

// The colour as a decoded bgra frame holds it, 0xAARRGGBB and opaque, with the 6-bit components
// widened to 8 bits.
uint32_t Colour(const DacEntry& d) {
	return 0xFF000000u | uint32_t{I_Widen6(d.r)} << 16 | uint32_t{I_Widen6(d.g)} << 8 | I_Widen6(d.b);
}

// Runs a whole export and returns an empty string, or the error text of the step that failed, so
// callers compare with "". The export functions take no handle: open, frames and finish must
// follow in that order, and one export must end before the next begins.
std::string ExportPictures(const std::string& path, int scale, int fps, const std::vector<Picture>& pictures,
                           bool halfRate = false) {
	ExportFormat format{};
	EXPECT_TRUE(I_ExportFormatOf(path, &format));
	std::string error;
	ExportConfig config{path, format, kScreenW * scale, kScreenH * scale, fps, {}, false};
	config.halfRate = halfRate;
	if (!I_OpenExport(config, &error)) return error;
	for (const Picture& p : pictures)
		if (!I_ExportFrame(p.pixels.data(), p.palette, &error)) return error;
	return I_FinishExport(&error) ? "" : error;
}

// Every decoded frame shows each pixel in its picture's colour.
void ExpectFramesShow(const std::vector<DecodedFrame>& frames, const std::vector<Picture>& pictures, int scale) {
	ASSERT_EQ(frames.size(), pictures.size());
	for (size_t f = 0; f < frames.size(); f++) {
		// This must be an ASSERT: the loops below index `colours` by position, and a frame in
		// another pixel format would leave it empty.
		ASSERT_EQ(frames[f].colours.size(), size_t(kScreenW * kScreenH * scale * scale)) << frames[f].format;
		int wrong = 0, firstX = -1, firstY = -1;
		for (int y = 0; y < kScreenH * scale; y++)
			for (int x = 0; x < kScreenW * scale; x++) {
				const Picture& p = pictures[f];
				// Enlarging repeats pixels without smoothing: at scale 3 the output columns 0 to 2
				// all show source column 0, and rows likewise.
				const uint32_t want = Colour(p.palette[p.pixels[size_t(y / scale * kScreenW + x / scale)]]);
				if (frames[f].colours[size_t(y * kScreenW * scale + x)] == want) continue;
				// Mismatches are counted and just the first place is kept, so a bad frame gives
				// one line of output and not one per pixel.
				if (!wrong++) firstX = x, firstY = y;
			}
		EXPECT_EQ(wrong, 0) << "frame " << f << ": " << wrong << " pixels in the wrong colour, the first at ("
		                    << firstX << "," << firstY << ")";
	}
}

// The case that FFmpeg's own encoder gets wrong: a frame back on the first
// palette after one with another keeps the other's colours where the indices
// did not change.
TEST(GifExport, EveryFrameShowsItsOwnColoursWhenThePaletteComesBack) {
	const std::string dir = TempDir("gif_palette");
	// With the palettes as letters the run is A B A A C C: one change away, the return to the
	// first, a repeat of it, and a repeat of a palette that is not the first.
	std::vector<Picture> pictures{Stripes(0), Stripes(5), Stripes(0), Stripes(0), Stripes(9), Stripes(9)};
	pictures[2].pixels[100 * kScreenW + 7] = 3;  // a pixel changes too
	// Index 200 is outside the four the stripes use, so a palette entry not shown before has to
	// come out right as well.
	pictures[5].pixels[5] = 200;
	for (const int scale : {1, 3}) {
		const std::string path = dir + "/p" + std::to_string(scale) + ".gif";
		ASSERT_EQ(ExportPictures(path, scale, 35, pictures), "");
		DecodedVideo video;
		std::string error;
		const std::vector<DecodedFrame> frames = DecodeAll(path, &video, &error);
		EXPECT_EQ(video.width, kScreenW * scale);
		ExpectFramesShow(frames, pictures, scale);
		// The first palette is the global table; a local one goes with each
		// frame that shows another.
		const GifFile gif = ReadGif(path);
		ASSERT_TRUE(gif.ok);
		EXPECT_TRUE(gif.globalTable);
		EXPECT_EQ(gif.loops, 0) << "loops forever";
		EXPECT_EQ(gif.localTables, (std::vector<bool>{false, true, false, false, true, true}));
		// A frame lasts 100 / 35 = 2.857 hundredths. The frames' end times, 2.86, 5.71, 8.57,
		// 11.43, 14.29 and 17.14, round to 3, 6, 9, 11, 14 and 17, and the delays are the steps
		// between them. Rounding each delay by itself would give 3 every time and drift from the
		// game.
		EXPECT_EQ(gif.delays, (std::vector<int>{3, 3, 3, 2, 3, 3}));
	}
}

// At half rate the frames kept show exactly their own colours, the palette
// coming back included, and each stays for the one left out after it.
TEST(GifExport, AtHalfRateEverySecondFrameShowsExactlyForBoth) {
	// Seven pictures, so the last one kept has no partner. Those left out have palettes of their
	// own at 1 and 3, which would show if the wrong frame of a pair were written.
	std::vector<Picture> pictures{Stripes(0), Stripes(1), Stripes(5), Stripes(5), Stripes(0), Stripes(3), Stripes(9)};
	// Picture 4 is where the first palette returns; the changed pixel makes that frame differ in
	// its indices too.
	pictures[4].pixels[100 * kScreenW + 7] = 3;
	const std::string path = TempDir("gif_half") + "/half.gif";
	ASSERT_EQ(ExportPictures(path, 2, 35, pictures, true), "");
	DecodedVideo video;
	std::string error;
	ExpectFramesShow(DecodeAll(path, &video, &error), {pictures[0], pictures[2], pictures[4], pictures[6]}, 2);
	const GifFile gif = ReadGif(path);
	ASSERT_TRUE(gif.ok);
	// The kept frames end after 2, 4, 6 and 7 game frames, at 5.71, 11.43, 17.14 and 20
	// hundredths. Rounded that is 6, 11, 17 and 20, hence these steps.
	EXPECT_EQ(gif.delays, (std::vector<int>{6, 5, 6, 3})) << "frames 0-1, 2-3, 4-5 and 6 at 35 a second";
	EXPECT_EQ(gif.localTables, (std::vector<bool>{false, true, false, true}));
}

TEST(GifExport, LongRunsOfBigPicturesDecodeExactly) {
	// Enough pixels of many values that the code table fills and starts over
	// many times within a frame.
	std::vector<Picture> pictures;
	// A fixed seed, so each run tests the same pictures. The unsigned arithmetic wraps by
	// definition, and the values are taken from bit 16 upwards because the low bits of such a
	// generator repeat after a short period.
	uint32_t seed = 12345;
	for (int f = 0; f < 4; f++) {
		Picture p = Stripes(f);
		for (uint8_t& pixel : p.pixels) {
			seed = seed * 1103515245u + 12345u;
			// Odd frames use all 256 indices, where repeats are rare and codes stand for short
			// strings; even frames use seven, which lets longer strings build up.
			pixel = f % 2 ? static_cast<uint8_t>(seed >> 16) : static_cast<uint8_t>((seed >> 16) % 7);
		}
		pictures.push_back(p);
	}
	const std::string path = TempDir("gif_noise") + "/noise.gif";
	ASSERT_EQ(ExportPictures(path, 2, 35, pictures), "");
	DecodedVideo video;
	std::string error;
	ExpectFramesShow(DecodeAll(path, &video, &error), pictures, 2);
}

TEST(GifExport, DelaysAddUpToTheGameTimeAtAnyRate) {
	// At 300 fps a frame is a third of a hundredth, so 30 frames fill 10 hundredths and 10 images
	// are written. At 1000 fps 25 frames are 2.5 hundredths, rounded to 3. At half rate 7 frames
	// keep numbers 0, 2, 4 and 6, and the 4 images still add up to the full 20 hundredths.
	const struct {
		int fps, frames;
		bool halfRate;
		int hundredths;  // the game time, rounded
		int images;      // frames too short to count in hundredths are left out
	} cases[] = {
	    {35, 350, false, 1000, 350}, {35, 1, false, 3, 1},   {1, 3, false, 300, 3},   {70, 7, false, 10, 7},
	    {300, 30, false, 10, 10},    {1000, 25, false, 3, 3}, {35, 350, true, 1000, 175}, {35, 7, true, 20, 4},
	    {35, 1, true, 3, 1},         {1, 3, true, 300, 2},    {300, 30, true, 10, 10},
	};
	const std::string dir = TempDir("gif_delays");
	for (const auto& c : cases) {
		std::vector<Picture> pictures;
		for (int f = 0; f < c.frames; f++) pictures.push_back(Stripes(f));
		// Cases with the same rate share a file name; each file is read back before the next case
		// writes over it.
		const std::string path = dir + "/d" + std::to_string(c.fps) + ".gif";
		ASSERT_EQ(ExportPictures(path, 1, c.fps, pictures, c.halfRate), "");
		const GifFile gif = ReadGif(path);
		ASSERT_TRUE(gif.ok);
		int sum = 0;
		for (const int d : gif.delays) {
			// A frame with no time of its own must be left out, not written with a delay of 0,
			// which viewers commonly replace with a longer one of their own.
			EXPECT_GT(d, 0);
			sum += d;
		}
		EXPECT_EQ(sum, c.hundredths) << c.fps << " fps" << (c.halfRate ? ", half rate" : "");
		EXPECT_EQ(gif.delays.size(), size_t(c.images)) << c.fps << " fps" << (c.halfRate ? ", half rate" : "");
	}
}

// ---- Videos for sharing ---------------------------------------------------

// A frame of another shape than 4:3 shows the picture 4:3 in the middle,
// with black bars, as the window does.
TEST(ShareExport, AnotherShapeGetsBarsAroundThePicture) {
	Picture white;
	// All entries are made white, so the whole picture is white whatever its indices, and anything
	// dark in the frame can only be a bar.
	for (DacEntry& d : white.palette) d = {63, 63, 63};
	const std::string dir = TempDir("share_bars");
	// At 1080 rows a 4:3 picture is 1440 wide, and (1920 - 1440) / 2 leaves 240 on each side. At
	// 640 columns it is 480 high, which leaves 120 above and below. One case is an .mp4 and the
	// other a .webm, so both formats are covered.
	const struct {
		const char* name;
		int width, height;
		int left, top;  // where the 4:3 picture begins
	} cases[] = {{"wide.mp4", 1920, 1080, 240, 0}, {"tall.webm", 640, 720, 0, 120}};
	for (const auto& c : cases) {
		ExportFormat format{};
		ASSERT_TRUE(I_ExportFormatOf(c.name, &format));
		std::string error;
		ASSERT_TRUE(I_OpenExport({dir + "/" + c.name, format, c.width, c.height, 35, {}, false}, &error)) << error;
		for (int f = 0; f < 3; f++) ASSERT_TRUE(I_ExportFrame(white.pixels.data(), white.palette, &error)) << error;
		ASSERT_TRUE(I_FinishExport(&error)) << error;
		DecodedVideo video;
		const std::vector<DecodedFrame> frames = DecodeAll(dir + "/" + c.name, &video, &error);
		ASSERT_EQ(frames.size(), 3u) << error;
		const DecodedFrame& frame = frames.back();
		ASSERT_EQ(frame.width, c.width);
		const auto luma = [&](int x, int y) { return frame.pixels[size_t(y * c.width + x)]; };
		// In limited range black is 16 and white 235; the bounds 20 and 230 leave room for lossy
		// coding. The point is the middle of the left or top bar, and the next check takes its
		// mirror image on the opposite side.
		EXPECT_LE(luma(c.left / 2, c.top / 2), 20) << c.name << ": the bar is black";
		EXPECT_LE(luma(c.width - 1 - c.left / 2, c.height - 1 - c.top / 2), 20) << c.name;
		EXPECT_GE(luma(c.width / 2, c.height / 2), 230) << c.name << ": the picture is white";
		// Four pixels in from the corner, clear of the edge where coding blurs white into the
		// black bar.
		EXPECT_GE(luma(c.left + 4, c.top + 4), 230) << c.name << ": the picture reaches its corner";
	}
}

// The page's encoder takes the picture in RGBA, FFmpeg's converter in bgra:
// the same pixels, smoothed alike, with red and blue in each other's place.
TEST(ShareExport, ThePagesPictureIsTheNativeOneInRgba) {
	Picture p = Stripes(3);
	// Neighbouring pixels get indices 7 apart, so the smoothing has differing colours to blend
	// nearly everywhere.
	for (int i = 0; i < kScreenW * kScreenH; i++) p.pixels[size_t(i)] = static_cast<uint8_t>(i * 7 % 251);
	for (const auto& [width, height] : {std::pair{960, 720}, {640, 720}, {1920, 1080}, {1600, 1200}}) {
		const int pitch = width * 4 + 16;  // rows apart by more than the picture
		// `rgba` is declared after `bgra` in the same statement and starts as a copy of it, so
		// both buffers are filled with 7, a mark that shows later whether a byte was written.
		std::vector<uint8_t> bgra(size_t(pitch) * height, 7), rgba = bgra;
		I_LayOutSharePicture(width, height - 4, PictureBytes::Bgra, bgra.data(), pitch);
		I_DrawSharePicture(p.pixels.data(), p.palette, bgra.data(), pitch);
		I_LayOutSharePicture(width, height - 4, PictureBytes::Rgba, rgba.data(), pitch);
		I_DrawSharePicture(p.pixels.data(), p.palette, rgba.data(), pitch);
		int64_t wrong = 0, drawn = 0;
		for (int y = 0; y < height - 4; y++)
			for (int x = 0; x < width; x++) {
				const uint8_t* b = &bgra[size_t(y) * pitch + size_t(x) * 4];
				const uint8_t* r = &rgba[size_t(y) * pitch + size_t(x) * 4];
				// Each pixel adds at most 1, however many of its channels differ. Blue is byte 0
				// in one buffer and byte 2 in the other, green is byte 1 in both, and alpha must
				// be 255 in both.
				wrong += b[0] != r[2] || b[1] != r[1] || b[2] != r[0] || b[3] != 255 || r[3] != 255;
				// Two blank pictures would match each other, so this counts the places in the
				// middle column where the colour differs from the row above. The y > 0 keeps b -
				// pitch inside the buffer.
				if (x == width / 2 && y > 0) drawn += std::memcmp(b, b - pitch, 3) != 0;
			}
		EXPECT_EQ(wrong, 0) << width << "x" << height;
		EXPECT_GT(drawn, 0) << width << "x" << height << ": the picture was drawn";
		// The byte lies 4 past the end of the first row's pixels, inside the 16 bytes of padding,
		// and must still hold the fill value.
		EXPECT_EQ(bgra[size_t(width) * 4 + 4], 7) << "nothing is drawn between the rows";
	}
}

}  // namespace
