// The program as a whole: options, exit statuses, shots, scripts.
#include <gtest/gtest.h>

#include <cmath>
#include <cctype>
#include <optional>
#include <utility>
#include <fstream>
#include <sstream>

#include "i_digest.h"
#include "i_record.h"
#include "i_random.h"
#include "rules/game_state.h"
#include "main_sequence.h"
#include "test_support.h"

namespace {

std::string WriteFile(const std::string& dir, const std::string& name, const std::string& text) {
	const std::string path = dir + "/" + name;
	// The stream is a temporary, closed at the end of this statement, so the text is on disk
	// before a program run opens the path. An existing file of that name is replaced.
	std::ofstream(path) << text;
	return path;
}

}  // namespace

TEST(Runner, FrameLimitStopsWithStatus3AndWritesAnIndexedShot) {
	const std::string dir = TempDir("runner_shot");
	const std::string shot = dir + "/a.png";
	std::string err;
	// Frame 3 comes before the limit of 5, so the shot is written although the run ends with the
	// limit's status 3 and not with 0.
	EXPECT_EQ(RunProgram({"--headless", "--max-frames", "5", "--shot", "3:" + shot}, &err), 3) << err;
	PngPicture picture;
	ASSERT_TRUE(ReadPng(shot, &picture));
	EXPECT_EQ(picture.width, 320);
	EXPECT_EQ(picture.height, 200);
	EXPECT_EQ(picture.bitDepth, 8);
	EXPECT_EQ(picture.colourType, 3);  // palette
	ASSERT_EQ(picture.palette.size(), 256u * 3);
	for (const uint8_t c : picture.palette) {
		// The upper six bits give v back. For example 130 >> 2 is 32, and widening 32 gives 128 |
		// 2, which is 130 again; a component that was only shifted left would be 128 and fail
		// here.
		const int v = c >> 2;  // a 6-bit component v is written as (v << 2) | (v >> 4)
		EXPECT_EQ(c, (v << 2) | (v >> 4));
	}
	EXPECT_EQ(picture.palette[0] + picture.palette[1] + picture.palette[2], 0);  // entry 0 black
}

TEST(Runner, BadOptionsExit2NamingTheOption) {
	const struct {
		std::vector<std::string> args;
		// Text the error output must contain. It is the option itself, except for the script that
		// cannot be opened, where it is the path.
		std::string named;
	} cases[] = {
	    {{"--fps", "0"}, "--fps"},
	    {{"--fps", "1001"}, "--fps"},
	    {{"--fps", "3x"}, "--fps"},
	    {{"--scale", "0"}, "--scale"},
	    {{"--shot", "x"}, "--shot"},
	    {{"--shot", "3:"}, "--shot"},
	    {{"--clock", "86400"}, "--clock"},
	    {{"--clock", "-1"}, "--clock"},
	    {{"--max-frames", "0"}, "--max-frames"},
	    {{"--fps"}, "--fps"},
	    {{"--bogus"}, "--bogus"},
	    {{"--script", "/nonexistent/keys.txt"}, "/nonexistent/keys.txt"},
	};
	for (const auto& c : cases) {
		std::string err;
		std::vector<std::string> args{"--headless"};
		args.insert(args.end(), c.args.begin(), c.args.end());
		EXPECT_EQ(RunProgram(args, &err), 2) << c.named;
		EXPECT_NE(err.find(c.named), std::string::npos) << err;
	}
}

TEST(Runner, BadScriptExits2NamingFileAndLine) {
	const std::string dir = TempDir("runner_bad_script");
	const std::string path = WriteFile(dir, "keys.txt", "# keys\n10 Enter\n20 Jump\n");
	std::string err;
	EXPECT_EQ(RunProgram({"--headless", "--script", path}, &err), 2);
	EXPECT_NE(err.find(path), std::string::npos) << err;
	EXPECT_NE(err.find("line 3"), std::string::npos) << err;
}

TEST(Runner, ScriptEndAndEscExitZero) {
	const std::string dir = TempDir("runner_end");
	std::string err;
	const std::string ending = WriteFile(dir, "end.txt", "clock 1000\nend 10\n");
	EXPECT_EQ(RunProgram({"--headless", "--script", ending}, &err), 0) << err;
	EXPECT_EQ(err, "");
	// Esc has to be what ends this run: without it the limit at frame 300 would come before the
	// script's end at 400 and give status 3 instead of 0.
	const std::string esc = WriteFile(dir, "esc.txt", "0 Enter\n150 Esc\nend 400\n");
	EXPECT_EQ(RunProgram({"--headless", "--script", esc, "--max-frames", "300"}, &err), 0) << err;
}

TEST(Runner, HelpAndVersion) {
	std::string out;
	EXPECT_EQ(RunProgram({"--help"}, nullptr, &out), 0);
	for (const char* option : {"--headless", "--script", "--record", "--clock", "--fps", "--shot",
	                           "--shot-dir", "--max-frames", "--scale", "--square-pixels",
	                           "--fullscreen", "--help", "--version"})
		EXPECT_NE(out.find(option), std::string::npos) << option;
	EXPECT_EQ(RunProgram({"--version"}, nullptr, &out), 0);
	// Searching backwards from position 0 can only match at the very start, so this tests for a
	// prefix.
	EXPECT_EQ(out.rfind("braxomel ", 0), 0u);
}

TEST(Runner, UnreachedShotIsReported) {
	const std::string dir = TempDir("runner_missed");
	std::string err;
	// The limit of 2 frames ends the run long before frame 50. The missed shot leaves the exit
	// status at 3, and only the error text names its file.
	EXPECT_EQ(RunProgram({"--headless", "--max-frames", "2", "--shot", "50:" + dir + "/late.png"}, &err), 3);
	EXPECT_NE(err.find("late.png"), std::string::npos) << err;
}

// The first piece comes from the generator's fixed start, whatever the clock.
TEST(MainSequence, FirstPieceIsTheSameOnEveryRunAndSpeedStartsAt10) {
	// The expected piece is worked out from the first draw after a reset. That draw and each game
	// move the generator on within this one process, so the runs below agree only if every start
	// puts it back.
	I_ResetRandom();
	const int16_t expected = static_cast<int16_t>(static_cast<int>(std::floor(I_Random() * 20.0)) % 7);
	for (const double clock : {100.0, 40000.5, 86000.25}) {
		MachineConfig config;
		config.headless = true;
		config.startClock = clock;
		// Enter at frame 0 is the only key, and the script sets no end, so the frame limit must
		// stop the run with status 3.
		config.script.emplace().keys = {{0, KeyCode{13, 0}}};
		config.maxFrames = 140;  // the title, the selection, a little play
		StartTestMachine(config, false);
		EXPECT_EQ(RunUntilEnd(MainSequence), 3);
		EXPECT_EQ(CurPiece, expected) << clock;
		EXPECT_EQ(Speed, 10);
		EXPECT_EQ(WellW, 16);
	}
}

// A recording holds the start clock, the rate, every key at the frame it
// entered the buffer, and the frame at which the session ended; replayed,
// it gives the same pictures.
TEST(Recording, WritesTheSessionAndReplaysIt) {
	const std::string dir = TempDir("recording");
	const struct {
		const char* name;
		std::string script;
		std::vector<std::string> extra;
		int status;
		const char* endLine;
	} cases[] = {
	    // Esc is read in the pass after boundary 150, whose own boundary 151
	    // still comes; the program ends before 152.
	    {"esc", "clock 5000.25\n0 Enter\n130 Left\n131 x\n150 Esc\n", {}, 0, "end 152"},
	    {"limit", "clock 5000.25\n0 Enter\n130 Left\n", {"--max-frames", "160"}, 3, "end 160"},
	    {"script end", "clock 5000.25\n0 Right\n0 Enter\n140 a\nend 170\n", {}, 0, "end 170"},
	};
	for (const auto& c : cases) {
		// Each case writes over the script, the recording and the two shots of the case before, so
		// a case has to finish its comparisons before the next one starts.
		const std::string script = WriteFile(dir, "script.txt", c.script);
		const std::string recording = dir + "/recorded.txt";
		std::vector<std::string> args{"--headless", "--script", script, "--record", recording,
		                              "--shot", "140:" + dir + "/a.png"};
		args.insert(args.end(), c.extra.begin(), c.extra.end());
		std::string err;
		ASSERT_EQ(RunProgram(args, &err), c.status) << c.name << ": " << err;
		const std::string text = ReadFileText(recording);
		// None of the scripts names a rate, so the recording must state the 35 frames a second
		// that applied by default.
		EXPECT_EQ(text.rfind("clock 5000.25\nfps 35\n", 0), 0u) << text;
		// The newline on both sides makes the end entry match only as a whole line.
		EXPECT_NE(text.find(std::string("\n") + c.endLine + "\n"), std::string::npos) << c.name << ":\n" << text;
		// Every key line of the script is in the recording, at its frame.
		std::istringstream lines(c.script);
		std::string line;
		// Key lines are told by their leading digit, which passes over the clock and end lines;
		// those are checked above.
		while (std::getline(lines, line))
			if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) {
				EXPECT_NE(text.find(line + "\n"), std::string::npos) << c.name << ": " << line;
			}

		// The replay gets no frame limit and must stop by the end line in the recording. That is
		// why it exits with 0 even for the case whose first run hit its limit and exited with 3.
		// Frame 140 lies before all three ends, so both runs reach the shot.
		ASSERT_EQ(RunProgram({"--headless", "--script", recording, "--shot", "140:" + dir + "/b.png"}, &err),
		          0) << c.name << ": " << err;
		PngPicture original, replayed;
		ASSERT_TRUE(ReadPng(dir + "/a.png", &original));
		ASSERT_TRUE(ReadPng(dir + "/b.png", &replayed));
		// The decoded pixels and palette are compared, not the bytes of the two files.
		EXPECT_EQ(original.pixels, replayed.pixels) << c.name;
		EXPECT_EQ(original.palette, replayed.palette) << c.name;
	}
}

// The digest of each frame is the digest of the picture a shot of that frame
// holds, palette included (the shot widens each 6-bit component).
TEST(FrameDigests, OneLineAFrameDigestingThePictureShown) {
	const std::string dir = TempDir("frame_digests");
	const std::string script = WriteFile(dir, "k.txt", "clock 3000\n0 Enter\n120 x\nend 140\n");
	std::string err;
	ASSERT_EQ(RunProgram({"--headless", "--script", script, "--frame-digests", dir + "/d.txt", "--shot",
	                      "130:" + dir + "/130.png"},
	                     &err),
	          0)
	    << err;
	std::istringstream lines(ReadFileText(dir + "/d.txt"));
	std::vector<std::string> digests;
	int64_t frame = 0;
	// Each pass reads a frame number and its digest, and the loop stops when a pair can no longer
	// be read. Numbers must run from 1 without a gap, so the digest of frame n ends up at index n
	// - 1.
	for (std::string digest; lines >> frame >> digest;) {
		ASSERT_EQ(frame, static_cast<int64_t>(digests.size()) + 1);
		digests.push_back(digest);
	}
	ASSERT_EQ(digests.size(), 140u);
	PngPicture shot;
	ASSERT_TRUE(ReadPng(dir + "/130.png", &shot));
	DacEntry palette[256];
	// Shifting right by 2 undoes the widening in the shot and gives back the 6-bit components that
	// the digest is taken over. Entry i takes bytes 3i to 3i + 2, so entry 10 is read from bytes
	// 30 to 32.
	for (int i = 0; i < 256; i++)
		palette[i] = {static_cast<uint8_t>(shot.palette[3 * i] >> 2), static_cast<uint8_t>(shot.palette[3 * i + 1] >> 2),
		              static_cast<uint8_t>(shot.palette[3 * i + 2] >> 2)};
	// Index 129 holds frame 130, the frame of the shot.
	EXPECT_EQ(digests[129], I_DigestText(I_PictureDigest(shot.pixels.data(), palette)));
	// Without this check, a digest that never changed from one frame to the next could go
	// unnoticed.
	EXPECT_NE(digests[128], digests[129]) << "the falling piece shimmers from frame to frame";
}

namespace {

// What a sink of the test's own saw.
struct Seen {
	std::vector<RunStart> begins;
	std::vector<std::pair<int64_t, KeyCode>> keys;
	std::vector<int64_t> frames;
	std::string digests;  // as --frame-digests writes them
	std::optional<RunEnd> end;
	int statusAfter = -1;  // the status a sink after it was given
} seen;

// A sink of its own that sees all and writes nothing, and stops or fails
// as a test asks.
FrameSink Witness() {
	seen = Seen{};
	return {.begin = [](const RunStart& run, std::string*) { return seen.begins.push_back(run), true; },
	        .key = [](int64_t frame, KeyCode key, std::string*) { return seen.keys.emplace_back(frame, key), true; },
	        .frame =
	            [](const ShownFrame& frame, std::string*) {
		            EXPECT_EQ(frame.pixels, frame.shownPixels) << "without calm the game's picture is the one shown";
		            seen.frames.push_back(frame.frame);
		            seen.digests += std::to_string(frame.frame) + " " +
		                            I_DigestText(I_PictureDigest(frame.pixels, frame.palette)) + "\n";
		            return true;
	            },
	        .end = [](const RunEnd& end, std::string*) { return seen.end = end, true; }};
}

}  // namespace

// A sink of the test's own beside the program's: it sees one beginning, the
// keys as the game takes them, every frame in order and the end, and the
// sinks beside it write what they write without it.
TEST(FrameSinks, ASinkOfItsOwnSeesTheWholeRunAndChangesNoOther) {
	const std::string dir = TempDir("sink_of_its_own");
	const std::string script = WriteFile(dir, "k.txt", "clock 3000\n0 Enter\n120 x\nend 140\n");
	StartTestMachine(ScriptedConfig(script), {I_RecordingSink(dir + "/rec.txt"), I_DigestSink(dir + "/d.txt"), Witness()},
	                 false);
	EXPECT_EQ(RunUntilEnd(MainSequence), 0);
	I_StopMachine();

	ASSERT_EQ(seen.begins.size(), 1u);
	EXPECT_FALSE(seen.begins[0].again);
	EXPECT_EQ(seen.begins[0].clock, 3000);
	EXPECT_EQ(seen.begins[0].fps, 35);
	EXPECT_EQ(seen.begins[0].lastFrame, 139) << "the frame before the end: the last that every replay shows";
	EXPECT_EQ(seen.keys, (std::vector<std::pair<int64_t, KeyCode>>{{0, KeyCode{13, 0}}, {120, KeyCode{'x', 0}}}));
	ASSERT_EQ(seen.frames.size(), 140u);
	for (size_t i = 0; i < seen.frames.size(); i++) EXPECT_EQ(seen.frames[i], static_cast<int64_t>(i) + 1);
	ASSERT_TRUE(seen.end);
	EXPECT_EQ(seen.end->status, 0);
	EXPECT_EQ(seen.end->endFrame, 140);
	EXPECT_EQ(seen.end->frames, 140);
	EXPECT_FALSE(seen.end->stopped);

	EXPECT_EQ(ReadFileText(dir + "/d.txt"), seen.digests);
	EXPECT_EQ(ReadFileText(dir + "/rec.txt"), "clock 3000\nfps 35\n0 Enter\n120 x\nend 140\n");
	ASSERT_EQ(RunProgram({"--headless", "--no-config", "--script", script, "--frame-digests", dir + "/alone.txt"}), 0);
	EXPECT_EQ(ReadFileText(dir + "/alone.txt"), seen.digests) << "the program's own run shows other pictures";
}

// A sink that has all its frames ends the run there, as done; one that
// cannot finish fails the run with its reason, after the sinks before it
// finished (the recording has its end line) and before the ones after it.
TEST(FrameSinks, ASinkEndsTheRunOrFailsItsEnd) {
	const std::string dir = TempDir("sink_ends");
	const std::string script = WriteFile(dir, "k.txt", "clock 3000\n0 Enter\nend 140\n");
	const struct {
		const char* what;
		bool doneAt50, endFails;
		int status;
		const char* endLine;
	} cases[] = {
	    {"done at frame 50", true, false, 0, "end 50\n"},
	    {"an end that fails", false, true, 1, "end 140\n"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		FrameSink mine = Witness();
		if (c.doneAt50) mine.done = [] { return seen.frames.size() >= 50; };
		if (c.endFails) mine.end = [](const RunEnd&, std::string* error) { return *error = "cannot finish mine", false; };
		const FrameSink after{.end = [](const RunEnd& end, std::string*) { return seen.statusAfter = end.status, true; }};
		StartTestMachine(ScriptedConfig(script), {I_RecordingSink(dir + "/rec.txt"), mine, after}, false);
		std::string message;
		int status = -1;
		try {
			MainSequence();
		} catch (const ProgramEnd& end) {
			status = end.status;
			message = end.message;
		}
		I_StopMachine();
		EXPECT_EQ(status, c.status);
		EXPECT_EQ(seen.statusAfter, c.status) << "the sink after it sees the status as it left it";
		EXPECT_EQ(message, c.endFails ? "cannot finish mine" : "");
		const std::string recording = ReadFileText(dir + "/rec.txt");
		EXPECT_EQ(recording.substr(recording.size() - std::string(c.endLine).size()), c.endLine);
	}
}

// The flash report's summary line is on standard output: one that cannot be
// written there fails the run with why, the report itself written.
TEST(FlashReport, ASummaryStandardOutputRefusesFailsTheRun) {
	const std::string dir = TempDir("flash_summary_refused");
	const std::string script = WriteFile(dir, "k.txt", "clock 3000\nend 40\n");
	std::string err;
	EXPECT_EQ(RunCommand({"bash", "-c", "exec \"$@\" >/dev/full", "bash", BRAXOMEL_BINARY, "--headless", "--no-config",
	                      "--script", script, "--flash-report", dir + "/r.json"},
	                     &err),
	          1);
	EXPECT_NE(err.find("braxomel: wrote " + dir + "/r.json, but cannot write its summary to standard output: No "
	                   "space left on device"),
	          std::string::npos)
	    << err;
	EXPECT_EQ(ReadFileText(dir + "/r.json").rfind("{\"fps\": 35, \"frames\": 40", 0), 0u);
	std::string out;
	EXPECT_EQ(RunProgram({"--headless", "--no-config", "--script", script, "--flash-report", dir + "/r.json"}, &err, &out),
	          0)
	    << err;
	EXPECT_EQ(out, "flash report: 0 windows over the limit in 1.1 s of game time\n");
}
