// The program's --export, end to end: the lossless archive decodes to
// exactly the pictures --frame-digests sees, the videos for sharing and the
// GIF are what ffprobe and the file's own blocks say they should be, and
// every way an export can fail leaves nothing behind.
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "export_support.h"
#include "test_support.h"

namespace {

// Runs the program as a child process, then judges it from outside by its exit status, its
// standard error and the files it leaves. Most tests go through Export, which plays the same
// recorded game and adds a table row's options. The successful exports are then decoded or probed
// and compared with digests, a screenshot or delays worked out from 35 frames a second. The
// failure tests compare the folder's listing instead, so a test's own scratch files must be
// accounted for there or kept elsewhere.
const std::string kGame = GoldenPath("size2.txt");  // 1948 frames

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Sorted because a directory is iterated in no particular order, and the callers compare the
// result with literal lists. Subdirectories are listed too.
std::vector<std::string> FilesIn(const std::string& dir) {
	std::vector<std::string> names;
	for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
	std::sort(names.begin(), names.end());
	return names;
}

// Returns the exit status. Tests that need another script, or none, call RunProgram themselves,
// since this one puts kGame in front of the extra arguments.
int Export(const std::vector<std::string>& extra, std::string* err) {
	std::vector<std::string> args{"--no-config", "--script", kGame};
	args.insert(args.end(), extra.begin(), extra.end());
	return RunProgram(args, err);
}

// An empty value becomes -1, which fails the comparison that follows, where std::stod would throw.
double Number(const std::string& text) { return text.empty() ? -1 : std::stod(text); }

// ---- The archive ----------------------------------------------------------

TEST(ArchiveExport, DecodesToExactlyThePicturesAndPalettesOfEveryFrame) {
	const std::string dir = TempDir("archive");
	const struct {
		const char* name;
		std::vector<std::string> range;
		int64_t first, last;
	} cases[] = {
	    {"game.avi", {}, 1, 1948},
	    {"game.mkv", {}, 1, 1948},
	    {"part.mkv", {"--from", "500", "--to", "700"}, 500, 700},
	    // The game's last frame is 1948: its program ended before the
	    // script's end, boundary 1949.
	    {"last.mkv", {"--last", "30"}, 899, 1948},
	    {"longer.mkv", {"--last", "100"}, 1, 1948},
	    {"before.mkv", {"--last", "2", "--to", "500"}, 431, 500},
	};
	for (const auto& c : cases) {
		const std::string video = dir + "/" + c.name, digests = dir + "/" + c.name + ".txt";
		std::vector<std::string> args{"--export", video, "--frame-digests", digests};
		args.insert(args.end(), c.range.begin(), c.range.end());
		std::string err;
		ASSERT_EQ(Export(args, &err), kExitDone) << err;
		EXPECT_EQ(err, "") << "nothing said when standard error is no terminal";
		const std::map<int64_t, std::string> want = ReadDigestLines(digests);
		ASSERT_EQ(want.rbegin()->first, c.last);
		DecodedVideo decoded;
		int64_t wrong = 0, firstWrong = -1;
		ASSERT_TRUE(DecodeVideo(video, &decoded, &err, [&](int64_t i, const DecodedFrame& frame) {
			ASSERT_EQ(frame.format, "pal8");
			ASSERT_EQ(frame.width, 320);
			ASSERT_EQ(frame.height, 200);
			const int64_t at = c.first + i;
			if (want.count(at) && ArchiveDigest(frame) == want.at(at)) return;
			if (!wrong++) firstWrong = at;
		})) << err;
		EXPECT_EQ(decoded.frames, c.last - c.first + 1) << c.name;
		EXPECT_EQ(wrong, 0) << c.name << ": the first frame unlike its digest is " << firstWrong;
		EXPECT_EQ(decoded.codec, "zmbv");
		const auto probed = Probe(video, &err);
		EXPECT_EQ(probed.at("sample_aspect_ratio"), "5:6") << c.name;
		EXPECT_EQ(probed.at("display_aspect_ratio"), "4:3") << c.name;
		EXPECT_EQ(probed.at("r_frame_rate"), "35/1") << c.name;
	}
}

// ---- Videos for sharing and the GIF ---------------------------------------

// The shot of a frame in the middle of the part, as the video should show
// it: luma of every pixel blown up 5 x 6, against the decoded luma.
double LumaPsnr(const std::string& shot, const DecodedFrame& frame) {
	PngPicture png;
	// 0 dB is far below the caller's limit, so an unreadable shot or a frame of another size fails
	// there.
	if (!ReadPng(shot, &png) || frame.width != 1600 || frame.height != 1200) return 0;
	double squares = 0;
	for (int y = 0; y < 1200; y++)
		for (int x = 0; x < 1600; x++) {
			// The divisions come first, so a block of 5 x 6 video pixels maps to one game pixel: x
			// 1599, y 1199 gives 199 * 320 + 319 = 63999, the last of 64000. Times 3 turns the
			// colour number into an offset into the RGB palette.
			const size_t index = png.pixels[size_t(y / 6 * 320 + x / 5)] * 3u;
			const uint32_t rgb =
			    uint32_t{png.palette[index]} << 16 | png.palette[index + 1] << 8 | png.palette[index + 2];
			// Luma is read from the start of the frame's bytes, 1600 to a row with no padding.
			const double error = Luma709(rgb) - frame.pixels[size_t(y * 1600 + x)];
			squares += error * error;
		}
	// Peak signal-to-noise ratio from the mean squared error. The caller's 44 dB allows a mean
	// square of about 2.6, or some 1.6 levels of 255; identical pictures give infinity, which
	// passes as well.
	return 10 * std::log10(255.0 * 255.0 / (squares / (1600.0 * 1200.0)));
}

TEST(ShareExport, ProbesAsAConstantRateVideoOfTheGameTimeInTallPixels) {
	const std::string dir = TempDir("share");
	// Three seconds of play: the palette cycling, the shimmering piece.
	const struct {
		const char* name;
		const char* codec;
		std::vector<std::string> size;
		int width, height;
		const char* aspect;
	} cases[] = {
	    {"play.mp4", "h264", {}, 960, 720, "4:3"},
	    {"play.webm", "vp9", {}, 960, 720, "4:3"},
	    {"high.mp4", "h264", {"--export-quality", "high"}, 1600, 1200, "4:3"},
	    {"high.webm", "vp9", {"--export-quality", "high"}, 1600, 1200, "4:3"},
	    {"small.mp4", "h264", {"--export-size", "640x480"}, 640, 480, "4:3"},
	    {"wide.webm", "vp9", {"--export-size", "1280x720"}, 1280, 720, "16:9"},
	};
	for (const auto& c : cases) {
		const std::string video = dir + "/" + c.name, shot = dir + "/" + c.name + ".png";
		std::vector<std::string> args{"--export", video, "--from", "1000", "--to", "1104", "--shot", "1050:" + shot};
		args.insert(args.end(), c.size.begin(), c.size.end());
		std::string err;
		ASSERT_EQ(Export(args, &err), kExitDone) << err;
		const auto probed = Probe(video, &err);
		ASSERT_FALSE(probed.empty()) << err;
		EXPECT_EQ(probed.at("codec_name"), c.codec);
		EXPECT_EQ(probed.at("pix_fmt"), "yuv420p");
		EXPECT_EQ(Number(probed.at("width")), c.width);
		EXPECT_EQ(Number(probed.at("height")), c.height);
		EXPECT_EQ(probed.at("sample_aspect_ratio"), "1:1") << c.name;
		EXPECT_EQ(probed.at("display_aspect_ratio"), c.aspect) << c.name;
		EXPECT_EQ(probed.at("r_frame_rate"), "35/1") << c.name;
		EXPECT_EQ(probed.at("nb_read_frames"), "105") << c.name;
		EXPECT_NEAR(Number(probed.at("duration")), 3.0, 0.03) << c.name;
		if (c.width != 1600) continue;
		// The pixels stay crisp: an edge smeared across the 5 x 6 blocks, or
		// blocks one pixel off, costs far more than this.
		DecodedVideo decoded;
		DecodedFrame middle;
		ASSERT_TRUE(DecodeVideo(video, &decoded, &err, [&](int64_t i, const DecodedFrame& f) {
			if (i == 50) middle = f;
		})) << err;
		EXPECT_GT(LumaPsnr(shot, middle), 44.0) << c.name;
	}
}

TEST(GifExport, ProbesAsTheRecordedPictureWithDelaysThatAddUpToTheGameTime) {
	const std::string dir = TempDir("gif");
	const struct {
		const char* name;
		std::vector<std::string> args;
		// The expected length is frames * 100 / 35: 350 frames give 1000, and 111 give 317.14, so
		// 317. One frame is 2.857 hundredths, which no single GIF delay can hold, so the delays
		// have to vary to keep the sum right.
		int width, frames, hundredths;
	} cases[] = {
	    {"play.gif", {"--from", "1000", "--to", "1349"}, 320, 350, 1000},
	    {"big.gif", {"--from", "1", "--to", "111", "--export-size", "640x400"}, 640, 111, 317},
	};
	for (const auto& c : cases) {
		const std::string gif = dir + "/" + c.name;
		std::vector<std::string> args{"--export", gif};
		args.insert(args.end(), c.args.begin(), c.args.end());
		std::string err;
		ASSERT_EQ(Export(args, &err), kExitDone) << err;
		const auto probed = Probe(gif, &err);
		ASSERT_FALSE(probed.empty()) << err;
		EXPECT_EQ(probed.at("codec_name"), "gif");
		EXPECT_EQ(Number(probed.at("width")), c.width);
		// Multiplied before dividing, as 200 / 320 is 0 in integers; 640 gives 400.
		EXPECT_EQ(Number(probed.at("height")), c.width * 200 / 320);
		EXPECT_EQ(Number(probed.at("nb_read_frames")), c.frames);
		// The probed duration may be off by one percent; the sum of the file's own delays below
		// must match exactly.
		EXPECT_NEAR(Number(probed.at("duration")), c.hundredths / 100.0, c.hundredths / 10000.0);
		const GifFile file = ReadGif(gif);
		ASSERT_TRUE(file.ok);
		int sum = 0;
		for (const int d : file.delays) sum += d;
		EXPECT_EQ(sum, c.hundredths) << c.name;
		EXPECT_EQ(file.loops, 0) << "loops forever";
	}
}

// The sharing default's promise, on the hardest play there is (the palette
// drifting its fastest, the well scrolling and wobbling): its last 30 s fit
// in 8 MB in either format, and the WebM is at least as good as the MP4 in
// no more bytes.
TEST(ShareExport, ThirtySecondsOfTheBusiestPlayFitInEightMegabytesAndTheWebMIsAtLeastAsGood) {
	const std::string dir = TempDir("share_busy");
	const std::string hostile = std::string(BRAXOMEL_SOURCE_DIR) + "/tests/clips/hostile.txt";
	const auto command = [&](const std::string& name) {
		return ProgramCommand({"--no-config", "--script", hostile, "--export", dir + "/" + name, "--last", "30"});
	};
	// The two encoders at once: each takes what cores it can use.
	const pid_t mp4 = StartCommand(command("busy.mp4"), "/dev/null", dir + "/mp4.err");
	const pid_t webm = StartCommand(command("busy.webm"), "/dev/null", dir + "/webm.err");
	std::string err;
	ASSERT_EQ(RunCommand(command("busy.mkv"), &err), kExitDone) << err;
	ASSERT_EQ(WaitCommand(mp4), kExitDone) << ReadFileText(dir + "/mp4.err");
	ASSERT_EQ(WaitCommand(webm), kExitDone) << ReadFileText(dir + "/webm.err");
	std::map<std::string, double> psnr, bytes;
	for (const char* name : {"busy.mp4", "busy.webm"}) {
		const std::string video = dir + "/" + name;
		const auto probed = Probe(video, &err);
		ASSERT_FALSE(probed.empty()) << err;
		EXPECT_EQ(probed.at("width") + "x" + probed.at("height"), "960x720") << name;
		EXPECT_EQ(probed.at("display_aspect_ratio"), "4:3") << name;
		EXPECT_EQ(probed.at("nb_read_frames"), "1050") << name;
		EXPECT_NEAR(Number(probed.at("duration")), 30.0, 0.03) << name;
		bytes[name] = static_cast<double>(std::filesystem::file_size(video));
		psnr[name] = SharePsnr(dir + "/busy.mkv", video, &err);
		ASSERT_GT(psnr[name], 0) << err;
		EXPECT_LE(bytes[name], 8e6) << name;
		std::printf("%s: %.2f MB, luma PSNR %.2f dB\n", name, bytes[name] / 1e6, psnr[name]);
	}
	EXPECT_GE(psnr["busy.webm"], psnr["busy.mp4"]);
	EXPECT_LE(bytes["busy.webm"], bytes["busy.mp4"]);
}

// ---- The progress line ----------------------------------------------------

// What the program writes to its terminal, standard error included.
std::string OnTerminal(const std::vector<std::string>& args, int* status) {
	int terminal = -1;
	const std::vector<std::string> command = ProgramCommand(args);
	const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
	*status = -1;
	if (pid < 0) return "forkpty: " + std::string(std::strerror(errno));
	if (pid == 0) {
		std::vector<char*> argv;
		for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
		argv.push_back(nullptr);
		execvp(argv[0], argv.data());
		_exit(127);
	}
	std::string text;
	char buffer[4096];
	for (ssize_t got; (got = read(terminal, buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(got));
	close(terminal);
	int wait = 0;
	waitpid(pid, &wait, 0);
	*status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
	return text;
}

// The frames of each progress line, "frame K of N".
std::vector<std::pair<int64_t, int64_t>> ProgressFrames(const std::string& text) {
	std::vector<std::pair<int64_t, int64_t>> frames;
	for (size_t at = text.find("frame "); at != std::string::npos; at = text.find("frame ", at + 1)) {
		long long done = 0, total = 0;
		if (std::sscanf(text.c_str() + at, "frame %lld of %lld", &done, &total) == 2) frames.push_back({done, total});
	}
	return frames;
}

// On a terminal the progress counts from frame 1 to the last, against the
// frames the range will have: for a game that ends by itself before the
// script's end, and for a script stopped at its end.
TEST(ExportProgressLine, CountsFromTheFirstFrameToTheLastOfAsManyAsThereAre) {
	const std::string dir = TempDir("export_progress");
	const std::string stopped = dir + "/stopped.txt";
	std::ofstream(stopped) << "0 Enter\nend 50\n";
	const struct {
		std::string script;
		std::vector<std::string> range;
		int64_t frames;
	} cases[] = {
	    {kGame, {"--last", "5"}, 175},
	    {kGame, {"--from", "1900"}, 49},
	    {stopped, {}, 49},
	    {stopped, {"--to", "50"}, 50},
	};
	for (const auto& c : cases) {
		std::vector<std::string> args{"--no-config", "--script", c.script, "--export", dir + "/a.gif"};
		args.insert(args.end(), c.range.begin(), c.range.end());
		int status = -1;
		const std::string text = OnTerminal(args, &status);
		EXPECT_EQ(status, kExitDone) << text;
		const auto frames = ProgressFrames(text);
		ASSERT_GE(frames.size(), 2u) << text;
		EXPECT_EQ(frames.front(), std::make_pair(int64_t{1}, c.frames)) << text;
		EXPECT_EQ(frames.back(), std::make_pair(c.frames, c.frames)) << text;
		for (const auto& [done, total] : frames) EXPECT_EQ(total, c.frames) << text;
		EXPECT_EQ(ReadGif(dir + "/a.gif").delays.size(), size_t(c.frames));
	}
}

// ---- Links ----------------------------------------------------------------

// A link carries the recording itself: its export is the file's, byte for
// byte.
TEST(LinkExport, ALinksRecordingExportsAsTheFileDoes) {
	const std::string dir = TempDir("export_link");
	std::string link, err;
	ASSERT_EQ(RunProgram({"--link", kGame}, &err, &link), kExitDone) << err;
	while (!link.empty() && link.back() == '\n') link.pop_back();
	ASSERT_NE(link.find("#r="), std::string::npos) << link;
	for (const std::string& script : {kGame, link}) {
		const std::string name = dir + (script == kGame ? "/file.gif" : "/link.gif");
		ASSERT_EQ(RunProgram({"--no-config", "--script", script, "--export", name, "--last", "3"}, &err), kExitDone)
		    << err;
	}
	const std::string made = ReadFileText(dir + "/file.gif");
	EXPECT_EQ(ReadGif(dir + "/file.gif").delays.size(), 105u);
	EXPECT_TRUE(made == ReadFileText(dir + "/link.gif")) << "the link's GIF differs from the file's";
}

// ---- Failures -------------------------------------------------------------

TEST(ExportFailures, BadFormatsAndSizesAreRefusedBeforeAnythingRuns) {
	const std::string dir = TempDir("export_refused");
	const struct {
		std::vector<std::string> args;
		const char* message;
	} cases[] = {
	    {{"--export", dir + "/a.mov"}, "does not end in .avi, .mkv, .mp4, .webm or .gif"},
	    {{"--export", dir + "/a.mp4", "--export-size", "1600x1201"}, "yuv420p needs an even width and height"},
	    {{"--export", dir + "/a.gif", "--export-size", "1600x1200"}, "a GIF is 320x200, 640x400 or 960x600"},
	};
	for (const auto& c : cases) {
		std::vector<std::string> args = c.args;
		// Asks for a recording too, so the empty folder at the end also shows that the refusal
		// came before that file was created.
		args.insert(args.end(), {"--record", dir + "/rec.txt"});
		std::string err;
		EXPECT_EQ(Export(args, &err), kExitUsage) << err;
		EXPECT_TRUE(Contains(err, c.message)) << err;
	}
	std::string err;
	// Not through Export, which would supply the very --script whose absence is tested.
	EXPECT_EQ(RunProgram({"--export", dir + "/a.mp4"}, &err), kExitUsage);
	EXPECT_TRUE(Contains(err, "--export needs --script")) << err;
	EXPECT_TRUE(FilesIn(dir).empty()) << "a refused export wrote something";
}

TEST(ExportFailures, AFileThatCannotBeWrittenEndsTheRunAndLeavesTheOldOneAsItWas) {
	const std::string dir = TempDir("export_full");
	for (const char* name : {"a.avi", "a.mkv", "a.mp4", "a.webm", "a.gif"}) {
		const std::string path = dir + "/" + name;
		// The temporary stream closes at the end of this statement, so the old content is on disk
		// before the program starts.
		std::ofstream(path) << "old";
		std::string err;
		// The first frames of play take more than the 16 KiB the file may grow to.
		EXPECT_EQ(RunCommand(WithFileSizeLimit(16, ProgramCommand({"--no-config", "--script", kGame, "--export", path,
		                                                           "--from", "1000", "--to", "1100"})),
		                     &err),
		          kExitFailed)
		    << name;
		EXPECT_TRUE(Contains(err, "cannot write " + path + ": File too large")) << err;
		// Holds only if the export is written apart from its target and takes its place once
		// complete.
		EXPECT_EQ(ReadFileText(path), "old") << name;
	}
	EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"a.avi", "a.gif", "a.mkv", "a.mp4", "a.webm"}))
	    << "a temporary file was left behind";
}

TEST(ExportFailures, PlacesThatCannotHoldTheFileAreNamedWithTheReason) {
	const std::string dir = TempDir("export_places");
	// A directory with a valid video name: the path exists and its ending is accepted, but it
	// cannot be replaced by a file.
	std::filesystem::create_directory(dir + "/taken.mkv");
	const struct {
		std::string path;
		std::string reason;  // empty: the system's, whatever it is
	} cases[] = {
	    {dir + "/missing/a.mp4", "No such file or directory"},
	    {dir + "/taken.mkv", "not a regular file"},
	    {"/sys/braxomel-export.gif", ""},  // a file system that takes no new files, even from root
	};
	for (const auto& c : cases) {
		std::string err;
		EXPECT_EQ(Export({"--export", c.path}, &err), kExitFailed) << c.path;
		// With an empty reason this checks only the message's beginning, which is why the length
		// is tested next.
		EXPECT_TRUE(Contains(err, "cannot write " + c.path + ": " + c.reason)) << err;
		// The extra 1 allows for the line's end, so at least one character of a reason must follow
		// the colon.
		EXPECT_GT(err.size(), ("braxomel: cannot write " + c.path + ": ").size() + 1) << "no reason given: " << err;
	}
	EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"taken.mkv"});
}

TEST(ExportFailures, ARangeTheRunNeverReachesLeavesNothing) {
	const std::string dir = TempDir("export_range");
	const std::string script = dir + "/keys.txt";
	std::ofstream(script) << "0 Enter\nend 50\n";
	const struct {
		std::vector<std::string> range;
		std::string message;
	} cases[] = {
	    {{"--from", "60"}, "export " + dir + "/a.avi: its first frame 60 was never reached"},
	    {{"--from", "10", "--to", "60"}, "export " + dir + "/a.avi: the run ended at frame 50, before frame 60"},
	};
	for (const auto& c : cases) {
		std::vector<std::string> args{"--no-config", "--script", script, "--export", dir + "/a.avi"};
		args.insert(args.end(), c.range.begin(), c.range.end());
		std::string err;
		EXPECT_EQ(RunProgram(args, &err), kExitFailed);
		EXPECT_TRUE(Contains(err, c.message)) << err;
	}
	// A script with no end, and no --to or frame limit: nothing to count back from.
	const std::string endless = dir + "/endless.txt";
	std::ofstream(endless) << "0 Enter\n";
	std::string message;
	EXPECT_EQ(RunProgram({"--no-config", "--script", endless, "--export", dir + "/a.avi", "--last", "5"}, &message),
	          kExitFailed);
	EXPECT_TRUE(Contains(message, "export " + dir + "/a.avi: --last needs a run whose end is known")) << message;
	EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"endless.txt", "keys.txt"}));
	// The run's last frame as --to is no problem.
	std::string err;
	EXPECT_EQ(RunProgram({"--no-config", "--script", script, "--export", dir + "/a.avi", "--to", "50"}, &err), kExitDone)
	    << err;
}

// SIGINT stops an export: the partial video is dropped.
TEST(ExportFailures, ASignalStopsTheExportAndLeavesNothing) {
	const std::string dir = TempDir("export_signal");
	// The error output goes beside the folder, not into it, so that the folder can be expected
	// empty at the end.
	const std::string video = dir + "/long.webm", errors = dir + "/../export_signal.err";
	const pid_t pid =
	    StartCommand(ProgramCommand({"--no-config", "--script", kGame, "--export", video}), "/dev/null", errors);
	ASSERT_GT(pid, 0);
	// Waits until the export has begun: the program holds its file open (a
	// nameless one, which shows in the folder only once it is whole).
	const auto writing = [&] {
		// The process may end, or a descriptor close, while the list is being read. The error code
		// turns a failed open or link read into an empty result instead of an exception.
		std::error_code ignored;
		for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ignored)) {
			const std::string target = std::filesystem::read_symlink(fd.path(), ignored).string();
			// True when the link's target begins with the folder's path. The rest of a nameless
			// file's target is not predictable, so it is not compared.
			if (target.rfind(dir + "/", 0) == 0) return true;
		}
		return false;
	};
	int status = 0;
	bool running = true;
	// waitpid with WNOHANG returns 0 while the child runs. Once writing() is true it is not called
	// again, so running stays true; if the child ends first, it is reaped here and its status
	// kept.
	while (!writing() && (running = waitpid(pid, &status, WNOHANG) == 0))
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	// Has to come before the kill: a child already reaped no longer owns its process number.
	ASSERT_TRUE(running) << "the export ended before it could be stopped";
	kill(pid, SIGINT);
	waitpid(pid, &status, 0);
	// The program must handle SIGINT and exit by itself; death by the signal would fail here.
	ASSERT_TRUE(WIFEXITED(status));
	EXPECT_EQ(WEXITSTATUS(status), kExitFailed);
	const std::string err = ReadFileText(errors);
	EXPECT_TRUE(Contains(err, "export " + video + ": stopped at frame ")) << err;
	EXPECT_TRUE(Contains(err, "; nothing was written")) << err;
	EXPECT_TRUE(FilesIn(dir).empty()) << "the stopped export left a file";
}

// A file written anew keeps its permissions, as the recordings do.
TEST(ExportFailures, AReplacedFileKeepsItsPermissions) {
	const std::string dir = TempDir("export_mode");
	const std::string path = dir + "/kept.gif";
	std::ofstream(path) << "old";
	// Differs from the usual 0644 of a new file and the 0600 of a private temporary one, so a mode
	// that was not carried over would show.
	chmod(path.c_str(), 0640);
	std::string err;
	ASSERT_EQ(Export({"--export", path, "--to", "10"}, &err), kExitDone) << err;
	struct stat file {};
	ASSERT_EQ(stat(path.c_str(), &file), 0);
	// st_mode also holds the file type; the mask leaves the nine permission bits.
	EXPECT_EQ(file.st_mode & 0777, 0640u);
	// The signature proves that the file really was replaced, as an untouched "old" would have
	// kept its mode too.
	EXPECT_EQ(ReadFileText(path).substr(0, 6), "GIF89a");
}

}  // namespace
