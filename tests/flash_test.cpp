// The flash analyser against pictures made for it: whole-screen toggles at
// rates around the limit, flashing areas around a quarter of the picture,
// ramps and fades, light above 0.80, and red against grey of the same
// luminance.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "i_colour.h"
#include "i_flash.h"

namespace {

constexpr int kFps = 120;  // every rate below divides it, so windows hold whole periods
constexpr int kPixels = kScreenW * kScreenH;

constexpr DacEntry kBlack{0, 0, 0}, kWhite{63, 63, 63}, kRed{63, 0, 0};
constexpr DacEntry kRedGrey{31, 31, 31};  // about the red's luminance
constexpr DacEntry kOrangeRed{63, 20, 0};  // another saturated red, near in chromaticity

DacEntry Grey(int level) {
	const auto v = static_cast<uint8_t>(level);
	return {v, v, v};
}

// The grey whose luminance is nearest to a value.
DacEntry GreyOfLuminance(double luminance) {
	int best = 0;
	for (int v = 1; v < 64; v++)
		if (std::abs(I_RelativeLuminance(Grey(v)) - luminance) < std::abs(I_RelativeLuminance(Grey(best)) - luminance))
			best = v;
	return Grey(best);
}

// The picture: its first `rows` rows show entry 1, the rest entry 2 (a steady
// mid grey); the colour of entry 1 at each frame is what the case says.
struct Case {
	const char* name;
	int frames;
	int rows;
	std::function<DacEntry(int frame)> colour;
	double worstGeneral;
	double worstRed;
	bool over;
};

// Black and `on` in turns, `flashes` times a second.
std::function<DacEntry(int)> Toggle(double flashes, DacEntry on = kWhite, DacEntry off = kBlack) {
	const int half = static_cast<int>(kFps / (2 * flashes));
	return [=](int frame) { return (frame / half) % 2 ? on : off; };
}

// Up from black to white and back in steps of 1/steps of the luminance,
// each one smaller than a transition, and again.
std::function<DacEntry(int)> Ramp(int steps) {
	return [=](int frame) {
		const int k = frame % (2 * steps);
		return GreyOfLuminance(static_cast<double>(k <= steps ? k : 2 * steps - k) / steps);
	};
}

FlashReport Analyse(const Case& c) {
	std::vector<uint8_t> pixels(kPixels, 2);
	std::fill(pixels.begin(), pixels.begin() + c.rows * kScreenW, 1);
	DacEntry palette[256] = {};
	palette[2] = Grey(40);
	I_FlashStart(kFps);
	for (int f = 0; f < c.frames; f++) {
		palette[1] = c.colour(f);
		I_FlashFrame(pixels.data(), palette);
	}
	return I_FlashReport();
}

}  // namespace

TEST(FlashAnalyser, CountsFlashesAsShown) {
	const int all = kScreenH;
	const Case cases[] = {
	    {"toggle 2 a second", 3 * kFps, all, Toggle(2), 2, 0, false},
	    {"toggle 3 a second: at the limit", 3 * kFps, all, Toggle(3), 3, 0, false},
	    {"toggle 4 a second", 3 * kFps, all, Toggle(4), 4, 0, true},
	    {"toggle 10 a second", 3 * kFps, all, Toggle(10), 10, 0, true},
	    {"20 % of the picture at 10 a second", 3 * kFps, 40, Toggle(10), 0, 0, false},
	    {"just under a quarter", 3 * kFps, 49, Toggle(10), 0, 0, false},
	    {"a quarter", 3 * kFps, 50, Toggle(10), 10, 0, true},
	    {"30 % of the picture at 10 a second", 3 * kFps, 60, Toggle(10), 10, 0, true},
	    // Fifteen steps each way, 4 times a second: no step is a transition
	    // (the test below holds them to it), each ramp is.
	    {"fast ramp of small steps", 3 * kFps, all, Ramp(15), 4, 0, true},
	    // Black to white over two seconds and back: a transition each way,
	    // never a flash in a second.
	    {"slow fade", 8 * kFps, all, Ramp(2 * kFps), 0.5, 0, false},
	    {"changes under 0.10", 3 * kFps, all, Toggle(10, GreyOfLuminance(0.55), GreyOfLuminance(0.5)), 0, 0, false},
	    {"bright: the darker state above 0.80", 3 * kFps, all, Toggle(10, kWhite, GreyOfLuminance(0.85)), 0, 0,
	     false},
	    {"bright against a darker state below 0.80", 3 * kFps, all, Toggle(10, kWhite, GreyOfLuminance(0.75)), 10,
	     0, true},
	    {"red against grey of its luminance", 3 * kFps, all, Toggle(10, kRed, kRedGrey), 0, 10, true},
	    {"red at the limit", 3 * kFps, all, Toggle(3, kRed, kRedGrey), 0, 3, false},
	    {"red against another red", 3 * kFps, all, Toggle(10, kRed, kOrangeRed), 0, 0, false},
	    {"red against black: both kinds", 3 * kFps, all, Toggle(4, kRed, kBlack), 4, 4, true},
	    {"red on 20 % of the picture", 3 * kFps, 40, Toggle(10, kRed, kRedGrey), 0, 0, false},
	    {"a run shorter than a second", kFps / 2, all, Toggle(10), 4.5, 0, true},
	    {"a still picture", 2 * kFps, all, [](int) { return kWhite; }, 0, 0, false},
	};
	for (const Case& c : cases) {
		const FlashReport report = Analyse(c);
		EXPECT_EQ(report.worst.general, c.worstGeneral) << c.name;
		EXPECT_EQ(report.worst.red, c.worstRed) << c.name;
		EXPECT_EQ(!report.over.empty(), c.over) << c.name;
		EXPECT_EQ(report.frames, c.frames) << c.name;
	}
}

TEST(FlashAnalyser, TheFastRampsStepsAreEachUnderATransition) {
	const auto ramp = Ramp(15);
	for (int f = 1; f < 30; f++)
		EXPECT_LT(std::abs(I_RelativeLuminance(ramp(f)) - I_RelativeLuminance(ramp(f - 1))), 0.1) << f;
}

// Twelve transitions at 4 a second from frame 100: the windows of a second
// that hold seven of them start from frame 71 to frame 175.
TEST(FlashAnalyser, ReportsEverySlidingWindowOverTheLimit) {
	std::vector<uint8_t> pixels(kPixels, 1);
	DacEntry palette[256] = {};
	I_FlashStart(kFps);
	for (int f = 1; f <= 400; f++) {
		const int k = f < 100 ? -1 : std::min(11, (f - 100) / 15);
		palette[1] = k % 2 == 0 ? kWhite : kBlack;
		I_FlashFrame(pixels.data(), palette);
	}
	const FlashReport report = I_FlashReport();
	ASSERT_EQ(report.over.size(), 105u);
	EXPECT_EQ(report.over.front().fromFrame, 71);
	EXPECT_DOUBLE_EQ(report.over.front().time, 71.0 / kFps);
	EXPECT_EQ(report.over.front().general, 3.5);
	EXPECT_EQ(report.over.back().fromFrame, 175);
	EXPECT_EQ(report.worst.general, 4);
	EXPECT_EQ(report.totalGeneral, 6);
	EXPECT_EQ(report.seconds, 400.0 / kFps);
	for (size_t i = 1; i < report.over.size(); i++)
		EXPECT_EQ(report.over[i].fromFrame, report.over[i - 1].fromFrame + 1);
}

// The whole picture black and white in turn, each frame, from black.
FlashReport ToggledEveryFrame(int fps, int frames) {
	const std::vector<uint8_t> pixels(kPixels, 1);
	DacEntry palette[256] = {};
	I_FlashStart(fps);
	for (int f = 0; f < frames; f++) {
		palette[1] = f % 2 ? kWhite : kBlack;
		I_FlashFrame(pixels.data(), palette);
	}
	return I_FlashReport();
}

// One frame a second: a window is one frame and can hold one transition.
TEST(FlashAnalyser, OneFrameASecond) {
	const FlashReport report = ToggledEveryFrame(1, 20);
	EXPECT_TRUE(report.over.empty());
	EXPECT_EQ(report.worst.general, 0.5);
	EXPECT_EQ(report.totalGeneral, 9.5);
}

TEST(FlashAnalyser, WritesTheReportAndItsSummary) {
	const FlashReport report = ToggledEveryFrame(4, 10);
	EXPECT_EQ(I_FlashSummary(report), "flash report: 0 windows over the limit in 2.5 s of game time");
	EXPECT_EQ(I_FlashJson(report),
	          "{\"fps\": 4, \"frames\": 10, \"seconds\": 2.5000,\n \"over\": [],\n"
	          " \"totals\": {\"windows_over\": 0, \"general\": 4.5, \"red\": 0},\n"
	          " \"worst\": {\"from_frame\": 2, \"time\": 0.5000, \"general\": 2, \"red\": 0}}\n");

	const std::string json = I_FlashJson(ToggledEveryFrame(8, 10));
	EXPECT_NE(json.find("\"over\": [\n  {\"from_frame\": 1, \"time\": 0.1250, \"general\": 3.5, \"red\": 0},\n"
	                    "  {\"from_frame\": 2, \"time\": 0.2500, \"general\": 4, \"red\": 0},\n"),
	          std::string::npos)
	    << json;
}
