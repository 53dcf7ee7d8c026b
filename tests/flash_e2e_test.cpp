// The flash report and the calm presentation, end to end. The golden games
// flash, though at 35 frames a second never over the limit; the hostile
// scripts of tests/flash/ go over it; calm, none of them does, at any frame
// rate. And calm changes nothing of the game: the digests, the recording and
// the shots of a run are the same with it and without, byte for byte.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>

#include "i_calm.h"
#include "i_flash.h"
#include "i_flash_run.h"
#include "light_measures.h"
#include "main_sequence.h"
#include "test_support.h"

namespace {

const std::string kTests = std::string(BRAXOMEL_SOURCE_DIR) + "/tests";

#ifdef BRAXOMEL_SANITIZED
constexpr int kRateStep = 10;  // the sanitizers' build is slow: every tenth rate
#else
constexpr int kRateStep = 1;
#endif

// A number that follows `key` in the report.
double NumberAfter(const std::string& json, const std::string& key) {
	const size_t at = json.find("\"" + key + "\": ");
	return at == std::string::npos ? -1 : std::stod(json.substr(at + key.size() + 4));
}

struct Outputs {
	int status = -1;
	std::string error, summary, report, digests, recording;
	std::vector<std::string> shots;
	double WindowsOver() const { return NumberAfter(report, "windows_over"); }
};

// A headless run of a script with the report, digests, a recording and
// shots, calm or not.
Outputs Play(const std::string& script, std::optional<int> fps, bool calm, const std::vector<int>& shots = {}) {
	const std::string dir = TempDir(calm ? "flash_calm" : "flash_game");
	std::vector<std::string> args{"--headless",      "--script", script,           "--flash-report", dir + "/r.json",
	                              "--frame-digests", dir + "/d", "--record", dir + "/rec.txt"};
	if (fps) args.insert(args.end(), {"--fps", std::to_string(*fps)});
	if (calm) args.push_back("--calm");
	for (const int f : shots) args.insert(args.end(), {"--shot", std::to_string(f) + ":" + dir + "/" + std::to_string(f) + ".png"});
	Outputs out;
	out.status = RunProgram(args, &out.error, &out.summary);
	out.report = ReadFileText(dir + "/r.json");
	out.digests = ReadFileText(dir + "/d");
	out.recording = ReadFileText(dir + "/rec.txt");
	for (const int f : shots) out.shots.push_back(ReadFileText(dir + "/" + std::to_string(f) + ".png"));
	return out;
}

// A calm run of a script in this process, at fps frames a second: the flash
// report of what it showed. `look` sees each frame's game picture and, by
// then, its calm one.
using Look = std::function<void(const uint8_t* pixels, const DacEntry* palette)>;
FlashReport PlayCalmHere(const std::string& script, int fps, Look look = {}) {
	static const std::string report = TempDir("flash_here") + "/r.json";
	static Look looking;
	looking = std::move(look);
	const FrameSink lookingSink{.frame = [](const ShownFrame& frame, std::string*) {
		if (looking) looking(frame.pixels, frame.palette);
		return true;
	}};
	MachineConfig config = ScriptedConfig(script);
	config.fps = fps;
	config.calm = true;
	StartTestMachine(config, {I_FlashReportSink(report), lookingSink}, false);
	EXPECT_EQ(RunUntilEnd([] { MainSequence(); }), 0) << fps << " frames a second";
	looking = nullptr;
	return I_FlashReport();
}

void ExpectTheSameGame(const Outputs& game, const Outputs& calm, const std::string& name) {
	EXPECT_FALSE(game.digests.empty()) << name;
	EXPECT_TRUE(game.digests == calm.digests) << name << ": calm changed the game's pictures";
	EXPECT_EQ(game.recording, calm.recording) << name;
	EXPECT_TRUE(game.shots == calm.shots) << name << ": calm changed a shot";
}

class FlashGolden : public ::testing::TestWithParam<const char*> {};

TEST_P(FlashGolden, FlashesAsTheGameShowsThemNoneOverTheLimitCalmAndTheSameGame) {
	const std::string script = kTests + "/golden/" + GetParam();
	const Outputs game = Play(script, {}, false, {101, 800, 1600});
	const Outputs calm = Play(script, {}, true, {101, 800, 1600});
	ASSERT_EQ(game.status, 0) << game.error;
	ASSERT_EQ(calm.status, 0) << calm.error;
	EXPECT_GT(NumberAfter(game.report, "general"), 0) << game.report;
	EXPECT_EQ(calm.WindowsOver(), 0) << calm.report;
	ExpectTheSameGame(game, calm, GetParam());
}

INSTANTIATE_TEST_SUITE_P(, FlashGolden,
                         ::testing::Values("size0.txt", "size1.txt", "size2.txt", "size3.txt", "size4.txt", "size5.txt"),
                         [](const auto& param) { return std::string(param.param).substr(0, 5); });

struct Hostile {
	const char* name;
	const char* script;
	std::optional<int> fps;
	friend void PrintTo(const Hostile& c, std::ostream* out) { *out << c.name; }
};

class FlashHostile : public ::testing::TestWithParam<Hostile> {};

TEST_P(FlashHostile, OverTheLimitAsTheGameShowsItNeverCalm) {
	const Hostile& c = GetParam();
	const std::string script = kTests + "/flash/" + c.script;
	const Outputs game = Play(script, c.fps, false, {150, 450});
	const Outputs calm = Play(script, c.fps, true, {150, 450});
	ASSERT_EQ(game.status, 0) << game.error;
	ASSERT_EQ(calm.status, 0) << calm.error;
	EXPECT_GT(game.WindowsOver(), 0) << game.summary;
	EXPECT_EQ(calm.WindowsOver(), 0) << calm.summary;
	ExpectTheSameGame(game, calm, c.name);
}

INSTANTIATE_TEST_SUITE_P(, FlashHostile,
                         ::testing::Values(Hostile{"FEveryFrameAt1000", "f_every_frame.txt", 1000},
                                           Hostile{"RowsClearedOneAfterAnother", "rows_cleared.txt", {}},
                                           Hostile{"SizeSelectionHeld", "size_held.txt", 35}),
                         [](const auto& param) { return std::string(param.param.name); });

// Every frame rate from 1 to 1000, played in this process, a hundred to a
// test so that they run side by side: the selection held, then F on every
// frame, to the script's end at frame 400.
class FlashEveryRate : public ::testing::TestWithParam<int> {};

TEST_P(FlashEveryRate, CalmIsNeverOverTheLimit) {
	const std::string script = kTests + "/flash/sweep.txt";
	for (int fps = GetParam(); fps < GetParam() + 100; fps += kRateStep) {
		const FlashReport report = PlayCalmHere(script, fps);
		EXPECT_EQ(report.fps, fps);
		EXPECT_EQ(report.frames, 400) << fps << " frames a second";
		EXPECT_TRUE(report.over.empty()) << fps << " frames a second: " << I_FlashJson(report);
	}
}

INSTANTIATE_TEST_SUITE_P(, FlashEveryRate, ::testing::Range(1, 1001, 100),
                         [](const auto& param) { return "From" + std::to_string(param.param); });

// A run in this process reports what the program's own run reports.
TEST(FlashHere, ReportsAsTheProgramDoes) {
	const std::string script = kTests + "/flash/sweep.txt";
	for (const int fps : {1, 35, 1000}) {
		const Outputs program = Play(script, fps, true);
		ASSERT_EQ(program.status, 0) << program.error;
		EXPECT_EQ(I_FlashJson(PlayCalmHere(script, fps)), program.report) << fps << " frames a second";
	}
}

// Right held in the size selection at 35 frames a second, frame by frame:
// the calm picture always shows one of the game's pictures of the last
// quarter of a second, dimmed or not, with no region of another, and both
// analysers find it within the limit, where they find the game's own
// picture over it.
TEST(CalmOnTheHeldArrow, ShowsNoStaleRegionAndStaysWithinTheLimit) {
	light::Departures departures(35);
	light::WindowedAnalyser game(35), calm(35);
	int largest = 0;
	int64_t frames = 0, at = 0;
	const FlashReport report =
	    PlayCalmHere(kTests + "/flash/size_held.txt", 35, [&](const uint8_t* pixels, const DacEntry* palette) {
		    frames++;
		    const int region = departures.Frame(pixels, I_CalmPixels(), I_CalmPalette());
		    if (region > largest) largest = region, at = frames;
		    game.Frame(pixels, palette);
		    calm.Frame(I_CalmPixels(), I_CalmPalette());
	    });
	EXPECT_EQ(frames, 480);
	EXPECT_EQ(largest, 0) << "a region of " << largest << " pixels departs at frame " << at;
	EXPECT_TRUE(report.over.empty()) << I_FlashJson(report);
	EXPECT_LE(report.worst.general, 1.5);
	EXPECT_GT(game.Result().worst, 3) << "the second analyser finds the game's picture within the limit";
	EXPECT_LE(calm.Result().worst, 1.5) << calm.Result().windowsOver << " windows over";
}

TEST(FlashReport, TheSummaryLineAndTheReportSayTheSame) {
	const Outputs game = Play(kTests + "/flash/f_every_frame.txt", 1000, false);
	ASSERT_EQ(game.status, 0) << game.error;
	const auto over = static_cast<long long>(game.WindowsOver());
	EXPECT_EQ(game.summary, "flash report: " + std::to_string(over) + " windows over the limit in 1.2 s of game time\n");
	EXPECT_EQ(game.report.rfind("{\"fps\": 1000, \"frames\": 1200, \"seconds\": 1.2000,\n \"over\": [\n  {\"from_frame\": ", 0), 0u)
	    << game.report;
	EXPECT_NE(game.report.find("\"worst\": {\"from_frame\": "), std::string::npos);
	EXPECT_GT(NumberAfter(game.report.substr(game.report.find("\"worst\"")), "general"), 3);
}

TEST(FlashReport, AReportThatCannotBeWrittenIsAFailureAndLeavesTheOldOne) {
	const std::string dir = TempDir("flash_fail");
	const std::string script = kTests + "/flash/f_every_frame.txt";
	std::string err;
	const std::string nowhere = dir + "/missing/r.json";
	EXPECT_EQ(RunProgram({"--headless", "--script", script, "--flash-report", nowhere, "--record", dir + "/rec.txt"}, &err),
	          1);
	EXPECT_NE(err.find("cannot write " + nowhere + ": No such file or directory"), std::string::npos) << err;
	EXPECT_FALSE(std::ifstream(dir + "/rec.txt").good()) << "the run started";

	// At the end, the disk takes no more than 4 KiB of the report.
	const std::string report = dir + "/r.json";
	std::ofstream(report) << "old\n";
	EXPECT_EQ(RunCommand(WithFileSizeLimit(4, ProgramCommand({"--headless", "--script", script, "--fps", "1000",
	                                                          "--flash-report", report})),
	                     &err),
	          1);
	EXPECT_NE(err.find("cannot write " + report + ": File too large"), std::string::npos) << err;
	EXPECT_EQ(ReadFileText(report), "old\n");
}

}  // namespace
