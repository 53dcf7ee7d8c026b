// A graphics device reset in the middle of a game in a window (SDL's
// dummy driver, with a stub loaded before SDL that sends the
// reset and refuses textures after it): the window makes its picture again,
// or, when it cannot, the run ends as a lost display does, never as a black
// window that says nothing.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>

#include "test_support.h"

namespace {

struct ResetRun {
	int status = -1;
	std::string errors, recording;
};

// A game in a window at 1,000 frames a second, reset at about frame 50.
// Watched, the script's run stays on its last frame at its end: once that
// frame is there (its digest), SIGTERM ends it, as closing the window would.
ResetRun ResetWhilePlaying(const std::string& texturesFail) {
	const std::string dir = TempDir("device_reset");
	std::ofstream(dir + "/keys.txt") << "clock 1000\nfps 1000\n1 Enter\n40 Left\nend 300\n";
	// The sanitizers' runtime wants to be loaded first; here the stub is.
	const char* asan = std::getenv("ASAN_OPTIONS");
	const std::vector<std::string> command = {
	    "env",
	    "SDL_VIDEODRIVER=dummy",
	    std::string("LD_PRELOAD=") + BRAXOMEL_SDL_STUB,
	    "BRAXOMEL_STUB_RESET_AT_POLL=50",
	    "BRAXOMEL_STUB_TEXTURES_FAIL=" + texturesFail,
	    std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":verify_asan_link_order=0",
	    BRAXOMEL_BINARY,
	    "--no-config",
	    "--script",
	    dir + "/keys.txt",
	    "--record",
	    dir + "/recording.txt",
	    "--frame-digests",
	    dir + "/digests.txt"};
	ResetRun run;
	const pid_t pid = StartCommand(command, "/dev/null", dir + "/errors.txt");
	int status = 0;
	while (waitpid(pid, &status, WNOHANG) == 0) {
		if (ReadFileText(dir + "/digests.txt").find("\n300 ") != std::string::npos) kill(pid, SIGTERM);
		usleep(20000);
	}
	run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
	run.errors = ReadFileText(dir + "/errors.txt");
	run.recording = ReadFileText(dir + "/recording.txt");
	return run;
}

std::string LastLine(const std::string& text) {
	const size_t end = text.find_last_not_of('\n');
	const size_t start = text.rfind('\n', end);
	return text.substr(start == std::string::npos ? 0 : start + 1, end - start);
}

TEST(DeviceReset, TexturesThatCannotBeMadeAgainEndTheRunAsALostDisplay) {
	const ResetRun run = ResetWhilePlaying("all");
	EXPECT_EQ(run.status, 1);
	EXPECT_EQ(run.errors,
	          "braxomel: the display went away: the graphics device was reset and the picture cannot be drawn "
	          "again: the device has no memory for textures\n");
	// The recording was ended where the display went.
	const std::string end = LastLine(run.recording);
	ASSERT_EQ(end.rfind("end ", 0), 0u) << end;
	EXPECT_LT(std::stoll(end.substr(4)), 300);
}

// The old renderer's textures fail once; a new renderer makes them again,
// and the game plays on to its end.
TEST(DeviceReset, ANewRendererBringsThePictureBack) {
	const ResetRun run = ResetWhilePlaying("1");
	EXPECT_EQ(run.status, 0) << run.errors;
	EXPECT_EQ(run.errors, "");
	EXPECT_EQ(LastLine(run.recording), "end 300");
}

}  // namespace
