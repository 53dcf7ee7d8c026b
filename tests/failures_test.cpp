// Every failure the user can meet is reported: a message that names the
// thing and gives the system's reason, a documented exit status, and no file
// lost or left half-written.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "test_support.h"

namespace {


std::string Write(const std::string& path, const std::string& text) {
	std::ofstream(path, std::ios::binary) << text;
	return path;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

size_t Count(const std::string& text, const std::string& part) {
	size_t count = 0;
	for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) count++;
	return count;
}

// A file of whole lines that ends with "end N" (a finished recording).
bool Finished(const std::string& text) {
	const size_t last = text.rfind('\n', text.size() - 2);
	return !text.empty() && text.back() == '\n' && text.compare(last + 1, 4, "end ") == 0;
}

// The files in a directory, by name.
std::vector<std::string> FilesIn(const std::string& dir) {
	std::vector<std::string> names;
	for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
	std::sort(names.begin(), names.end());
	return names;
}

// Plays past the title and turns the piece once a frame: every key is read,
// so every one is recorded.
std::string ManyKeys() {
	std::string script = "clock 1000\n0 Enter\n";
	for (int frame = 110; frame < 500; frame++) script += std::to_string(frame) + " x\n";
	return script + "end 520\n";
}

TEST(RecordingFailures, ADeviceWithNoRoomEndsTheRunWithItsReason) {
	const std::string dir = TempDir("record_full");
	const std::string script = Write(dir + "/keys.txt", "0 Enter\nend 200\n");
	std::string err;
	EXPECT_EQ(RunProgram({"--headless", "--script", script, "--record", "/dev/full"}, &err), kExitFailed);
	EXPECT_TRUE(Contains(err, "cannot write /dev/full: No space left on device")) << err;
}

TEST(RecordingFailures, AFileThatCannotGrowEndsTheRunAtThatLine) {
	const std::string dir = TempDir("record_limit");
	const std::string script = Write(dir + "/keys.txt", ManyKeys());
	const std::string recording = dir + "/rec.txt";
	std::string err;
	EXPECT_EQ(RunCommand(WithFileSizeLimit(1, ProgramCommand({"--headless", "--script", script, "--record", recording})),
	                     &err),
	          kExitFailed);
	EXPECT_TRUE(Contains(err, "cannot write " + recording + ": File too large")) << err;
	// What made it to the disk is whole lines only.
	const std::string text = ReadFileText(recording);
	ASSERT_FALSE(text.empty());
	EXPECT_LE(text.size(), 1024u);
	EXPECT_EQ(text.back(), '\n') << text;
	EXPECT_EQ(text.rfind("clock 1000\nfps 35\n", 0), 0u);
}

// The file-size limit's signal kills nothing: the write fails with its
// reason, said once, the file keeps whole lines and the other file is
// finished.
TEST(RecordingFailures, AFileThatCannotGrowIsSaidOnceAndTheOtherIsFinished) {
	const std::string dir = TempDir("digests_limit");
	const std::string script = Write(dir + "/keys.txt", "clock 1000\n0 Enter\nend 520\n");
	const std::string digests = dir + "/digests.txt", recording = dir + "/rec.txt";
	std::string err;
	EXPECT_EQ(RunCommand(WithFileSizeLimit(1, ProgramCommand({"--headless", "--script", script, "--record", recording,
	                                                          "--frame-digests", digests})),
	                     &err),
	          kExitFailed);
	EXPECT_EQ(Count(err, "cannot write " + digests + ": File too large"), 1u) << err;
	const std::string lines = ReadFileText(digests);
	ASSERT_FALSE(lines.empty());
	EXPECT_LE(lines.size(), 1024u);
	EXPECT_EQ(lines.back(), '\n');
	EXPECT_EQ(lines.rfind("1 ", 0), 0u);
	EXPECT_TRUE(Finished(ReadFileText(recording))) << ReadFileText(recording);
}

// A pipe whose reader has gone kills nothing either: the digests written
// into one end the run with the reason and the recording is finished; a
// recording into one fails at its first line, so nothing runs and the
// digests' new file goes again.
TEST(RecordingFailures, APipeWithNoReaderEndsTheRunWithItsReason) {
	const std::string dir = TempDir("record_pipe");
	const std::string script = Write(dir + "/keys.txt", ManyKeys());
	const std::string file = dir + "/file.txt";
	for (const bool recordIntoThePipe : {true, false}) {
		SCOPED_TRACE(recordIntoThePipe);
		std::filesystem::remove(file);
		const std::string recording = recordIntoThePipe ? "/dev/stdout" : file;
		const std::string digests = recordIntoThePipe ? file : "/dev/stdout";
		std::string err;
		EXPECT_EQ(RunCommand(WithClosedPipeOut(ProgramCommand({"--headless", "--script", script, "--record", recording,
		                                                       "--frame-digests", digests})),
		                     &err),
		          kExitFailed);
		EXPECT_EQ(Count(err, "cannot write /dev/stdout: Broken pipe"), 1u) << err;
		const std::string text = ReadFileText(file);
		if (recordIntoThePipe)
			EXPECT_FALSE(std::filesystem::exists(file));
		else
			EXPECT_TRUE(Finished(text)) << text;
	}
}

// A pipe (FIFO) that nothing reads is refused at once rather than waited on;
// one with a reader gets the whole recording.
TEST(RecordingFailures, APipeThatNothingReadsIsRefusedAtTheStart) {
	const std::string dir = TempDir("record_fifo");
	const std::string fifo = dir + "/fifo";
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
	const std::string script = Write(dir + "/keys.txt", "clock 1000\nend 10\n");
	for (const char* option : {"--record", "--frame-digests"}) {
		std::string err;
		// A program that waits for a reader fails here (status 124) instead of hanging the suite.
		std::vector<std::string> command = ProgramCommand({"--headless", "--script", script, option, fifo});
		command.insert(command.begin(), {"timeout", "60"});
		EXPECT_EQ(RunCommand(command, &err), kExitFailed);
		EXPECT_EQ(err, "braxomel: cannot write " + fifo + ": nothing is reading the pipe\n");
	}
	const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
	ASSERT_GE(reader, 0);
	std::string err;
	EXPECT_EQ(RunProgram({"--headless", "--script", script, "--record", fifo}, &err), kExitDone) << err;
	char text[256];
	const ssize_t got = read(reader, text, sizeof text);
	close(reader);
	EXPECT_EQ(std::string(text, got > 0 ? static_cast<size_t>(got) : 0), "clock 1000\nfps 35\nend 10\n");
}

// SIGTERM that comes while a write waits on a slow reader still ends the
// run as asked: status 0, every frame's digest to the last, and the
// recording finished at that frame.
TEST(RecordingFailures, ASignalDuringAWaitingWriteEndsTheRunAsAsked) {
	const std::string dir = TempDir("record_signal");
	const std::string fifo = dir + "/digests", recording = dir + "/rec.txt";
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
	// The test's own writer keeps the reads waiting for the program's lines
	// rather than finding no writer yet.
	const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
	ASSERT_GE(reader, 0);
	const int writer = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
	ASSERT_GE(writer, 0);
	ASSERT_EQ(fcntl(reader, F_SETFL, O_RDONLY), 0);
	const std::string script = Write(dir + "/keys.txt", "clock 1000\n0 Enter\n");
	const pid_t pid = StartCommand(
	    ProgramCommand({"--headless", "--script", script, "--record", recording, "--frame-digests", fifo}));
	ASSERT_GT(pid, 0);
	// The signal comes once the pipe is full and the program waits in its write.
	const int capacity = fcntl(reader, F_GETPIPE_SZ);
	const std::string waitingInWrite = std::to_string(SYS_write) + " ";
	int held = 0;
	while (ioctl(reader, FIONREAD, &held) == 0 &&
	       (held < capacity / 2 ||
	        ReadFileText("/proc/" + std::to_string(pid) + "/syscall").rfind(waitingInWrite, 0) != 0))
		std::this_thread::yield();
	EXPECT_EQ(kill(pid, SIGTERM), 0);
	close(writer);  // the program's end now ends the reads
	std::string digests;
	char chunk[4096];
	for (ssize_t got; (got = read(reader, chunk, sizeof chunk)) > 0;) digests.append(chunk, static_cast<size_t>(got));
	close(reader);
	EXPECT_EQ(WaitCommand(pid), kExitDone);
	ASSERT_GE(digests.size(), static_cast<size_t>(capacity / 2));
	const std::string text = ReadFileText(recording);
	ASSERT_TRUE(Finished(text)) << text;
	const std::string end = text.substr(text.rfind("end ") + 4);
	const size_t lastLine = digests.rfind('\n', digests.size() - 2) + 1;
	EXPECT_EQ(digests.substr(lastLine, digests.find(' ', lastLine) - lastLine) + "\n", end);
}

TEST(RecordingFailures, OpeningNamesTheReason) {
	std::string err;
	EXPECT_EQ(RunProgram({"--headless", "--record", "/nonexistent/rec.txt", "--max-frames", "5"}, &err), kExitFailed);
	EXPECT_TRUE(Contains(err, "cannot write /nonexistent/rec.txt: No such file or directory")) << err;
}

// The old file is not touched before the program knows it can run.
TEST(RecordingFailures, WithoutADisplayAnOldRecordingStaysAsItWas) {
	const std::string dir = TempDir("record_no_display");
	const std::string old = Write(dir + "/old.txt", "clock 5\nfps 35\n10 x\nend 20\n");
	const std::string fresh = dir + "/fresh.txt";
	for (const std::string& path : {old, fresh}) {
		std::string err;
		EXPECT_EQ(RunCommand(WithoutDisplay(ProgramCommand({"--record", path})), &err), kExitFailed);
		EXPECT_TRUE(Contains(err, "no display")) << err;
	}
	EXPECT_EQ(ReadFileText(old), "clock 5\nfps 35\n10 x\nend 20\n");
	EXPECT_FALSE(std::filesystem::exists(fresh)) << "a recording the run never began was left behind";
}

TEST(ShotFailures, AShotThatCannotBeWrittenLeavesNothingAndFailsTheRun) {
	const std::string dir = TempDir("shot_limit");
	const std::string shot = dir + "/a.png";
	std::string err;
	// The plasma picture of the size selection takes some 40 KiB.
	EXPECT_EQ(RunCommand(WithFileSizeLimit(4, ProgramCommand({"--headless", "--clock", "1000", "--shot", "110:" + shot,
	                                                          "--script", Write(dir + "/k.txt", "end 120\n")})),
	                     &err),
	          kExitFailed);
	EXPECT_TRUE(Contains(err, "cannot write " + shot + ": File too large")) << err;
	EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"k.txt"}) << "a partial picture was left behind";
}

TEST(ShotFailures, AShotPastTheEndFailsTheRunUnlessAFrameLimitStoppedIt) {
	const std::string dir = TempDir("shot_late");
	const std::string script = Write(dir + "/k.txt", "end 10\n");
	std::string err;
	EXPECT_EQ(RunProgram({"--headless", "--script", script, "--shot", "20:" + dir + "/late.png"}, &err), kExitFailed);
	EXPECT_TRUE(Contains(err, "shot " + dir + "/late.png: its frame 20 was never reached")) << err;
	EXPECT_EQ(RunProgram({"--headless", "--max-frames", "10", "--shot", "20:" + dir + "/late.png"}, &err), kExitFrameLimit);
	EXPECT_TRUE(Contains(err, "its frame 20 was never reached")) << err;
	// A shot taken on the run's last frame is no problem.
	EXPECT_EQ(RunProgram({"--headless", "--script", script, "--shot", "10:" + dir + "/last.png"}, &err), kExitDone) << err;
	EXPECT_TRUE(std::filesystem::exists(dir + "/last.png"));
}

TEST(Refusals, BadPathsAndFramesAreRefusedBeforeAnythingRuns) {
	const std::string dir = TempDir("refusals");
	const std::string file = Write(dir + "/plain.txt", "");
	const struct {
		std::vector<std::string> args;
		std::string message;
	} cases[] = {
	    {{"--script", ""}, "option --script needs a file name, not an empty one"},
	    {{"--record="}, "option --record needs a file name, not an empty one"},
	    {{"--shot-dir", ""}, "option --shot-dir needs a file name, not an empty one"},
	    {{"--shot-dir", dir + "/missing"}, "--shot-dir: " + dir + "/missing: No such file or directory"},
	    {{"--shot-dir", file}, "--shot-dir: " + file + ": Not a directory"},
	    {{"--shot", "0:" + dir + "/a.png"}, "frame 0 is out of range (1 to 1000000000000)"},
	};
	for (const auto& c : cases) {
		std::vector<std::string> args{"--headless", "--max-frames", "3", "--record", dir + "/rec.txt"};
		args.insert(args.end(), c.args.begin(), c.args.end());
		std::string err;
		EXPECT_EQ(RunProgram(args, &err), kExitUsage) << c.message;
		EXPECT_TRUE(Contains(err, c.message)) << err;
	}
	EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"plain.txt"}) << "a refused run wrote something";
}

// A script named as the recording too would be emptied before it is read:
// nothing runs and the script stays as it was.
TEST(Refusals, OneFileForTwoJobsIsRefusedBeforeAnythingRuns) {
	const std::string dir = TempDir("one_file");
	const std::string script = Write(dir + "/x.txt", ManyKeys());
	std::string err;
	EXPECT_EQ(RunProgram({"--headless", "--script", script, "--record", dir + "/./x.txt"}, &err), kExitUsage);
	EXPECT_TRUE(Contains(err, "braxomel: --script " + script + " and --record " + dir + "/./x.txt are the same file"))
	    << err;
	EXPECT_EQ(ReadFileText(script), ManyKeys());
	EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"x.txt"});
}

// The settings file is one of the jobs: its write-back would rename a new
// settings file over the recording.
TEST(Refusals, TheSettingsFileIsOneOfTheJobs) {
	const std::string dir = TempDir("one_file_settings");
	const std::string settings = Write(dir + "/rc.txt", "fps = 70\n");
	std::string err;
	EXPECT_EQ(RunProgram({"--config", settings, "--record", dir + "/./rc.txt"}, &err), kExitUsage);
	EXPECT_TRUE(Contains(err, "braxomel: --config " + settings + " and --record " + dir + "/./rc.txt are the same file"))
	    << err;
	EXPECT_EQ(ReadFileText(settings), "fps = 70\n");
	EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"rc.txt"});
}

// What the program prints on standard output is written, or said to be
// lost with the documented failure: a pipe whose reader has gone is no
// death by SIGPIPE, and a full disk no silent success.
TEST(OutputFailures, StandardOutputThatRefusesIsSaid) {
	const std::string dir = TempDir("stdout_refuses");
	const std::string recording = Write(dir + "/g.txt", "0 Enter\nend 200\n");
	const struct {
		std::vector<std::string> args;
		std::string what;
	} cases[] = {
	    {{"--no-config", "--link", recording}, "the link"},
	    {{"--help"}, "the help"},
	    {{"--version"}, "the version"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		std::string err;
		EXPECT_EQ(RunCommand(WithClosedPipeOut(ProgramCommand(c.args)), &err), kExitFailed);
		EXPECT_EQ(err, "braxomel: cannot write " + c.what + " to standard output: Broken pipe\n");
		EXPECT_EQ(WaitCommand(StartCommand(ProgramCommand(c.args), "/dev/full", dir + "/err")), kExitFailed);
		EXPECT_EQ(ReadFileText(dir + "/err"),
		          "braxomel: cannot write " + c.what + " to standard output: No space left on device\n");
	}
}

// Without an end a headless run would compute forever; it stops an hour of
// game time after its last key and says how to give it an end.
TEST(HeadlessBound, AnHourAfterTheLastKeyTheRunStops) {
	const std::string dir = TempDir("headless_bound");
	const struct {
		std::vector<std::string> args;
		std::string script;
		int64_t endFrame;
	} cases[] = {
	    {{"--fps", "1"}, "", 3600},                    // no script: an hour from the start
	    {{}, "fps 2\n0 Enter\n100 x\n", 100 + 7200},  // an hour after the last key
	};
	for (const auto& c : cases) {
		std::vector<std::string> args{"--headless", "--clock", "500", "--record", dir + "/rec.txt"};
		args.insert(args.end(), c.args.begin(), c.args.end());
		if (!c.script.empty()) args.insert(args.end(), {"--script", Write(dir + "/k.txt", c.script)});
		std::string err;
		EXPECT_EQ(RunProgram(args, &err), kExitFrameLimit);
		EXPECT_TRUE(Contains(err, "an hour of game time")) << err;
		EXPECT_TRUE(Contains(err, "--max-frames")) << err;
		const std::string recording = ReadFileText(dir + "/rec.txt");
		EXPECT_TRUE(Contains(recording, "\nend " + std::to_string(c.endFrame) + "\n")) << recording;
	}
}

TEST(Overrides, AnOptionThatDiffersFromTheScriptSaysTheReplayWillDiffer) {
	const std::string dir = TempDir("overrides");
	const std::string script = Write(dir + "/k.txt", "clock 100\nfps 20\nend 5\n");
	const struct {
		std::vector<std::string> args;
		std::string said;  // empty: nothing said
	} cases[] = {
	    {{}, ""},
	    {{"--fps", "20", "--clock", "100"}, ""},
	    {{"--fps", "30"}, "--fps on the command line overrides the script's own; this run will not replay " + script},
	    {{"--clock=200"}, "--clock on the command line overrides"},
	    {{"--clock", "200", "--fps", "30"}, "--clock and --fps on the command line override"},
	};
	for (const auto& c : cases) {
		std::vector<std::string> args{"--headless", "--script", script};
		args.insert(args.end(), c.args.begin(), c.args.end());
		std::string err;
		EXPECT_EQ(RunProgram(args, &err), kExitDone) << err;
		if (c.said.empty())
			EXPECT_EQ(err, "");
		else
			EXPECT_TRUE(Contains(err, c.said)) << err;
	}
}

}  // namespace
