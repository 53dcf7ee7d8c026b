// Files written whole or not at all (pictures, the settings): through
// symbolic links, with the longest names, and never a temporary file left
// behind, even by a program killed in the middle of a write.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "i_file.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Names(const std::string& dir) {
	std::vector<std::string> names;
	for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
	std::sort(names.begin(), names.end());
	return names;
}

bool Write(const std::string& path, const std::string& text, std::string* error) {
	return I_WriteFileAtomically(path, text.data(), text.size(), error);
}

void Put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST(AtomicWrite, ALinkIsWrittenWhereItLeadsAndStaysALink) {
	const std::string dir = TempDir("atomic_links");
	fs::create_directory(dir + "/kept");
	Put(dir + "/kept/real.txt", "old");
	fs::create_symlink("kept/real.txt", dir + "/hop");
	fs::create_symlink(dir + "/hop", dir + "/link.txt");  // a chain, absolute then relative
	std::string error;
	ASSERT_TRUE(Write(dir + "/link.txt", "new", &error)) << error;
	EXPECT_TRUE(fs::is_symlink(dir + "/link.txt"));
	EXPECT_EQ(ReadFileText(dir + "/kept/real.txt"), "new");
	EXPECT_EQ(Names(dir + "/kept"), std::vector<std::string>{"real.txt"});

	// A link to a file not made yet: it is made where the link leads.
	fs::create_symlink("kept/later.txt", dir + "/dangling.txt");
	ASSERT_TRUE(Write(dir + "/dangling.txt", "made", &error)) << error;
	EXPECT_TRUE(fs::is_symlink(dir + "/dangling.txt"));
	EXPECT_EQ(ReadFileText(dir + "/kept/later.txt"), "made");

	fs::create_symlink("loop.txt", dir + "/loop.txt");
	EXPECT_FALSE(Write(dir + "/loop.txt", "x", &error));
	EXPECT_EQ(error, "cannot write " + dir + "/loop.txt: Too many levels of symbolic links");
}

// The longest name the folder allows, written new and then over itself:
// no temporary name may pass the limit either.
TEST(AtomicWrite, TheLongestNameIsWritten) {
	const std::string dir = TempDir("atomic_long");
	const std::string path = dir + "/" + std::string(251, 'n') + ".txt";
	for (const std::string text : {"first", "second"}) {
		std::string error;
		EXPECT_TRUE(Write(path, text, &error)) << error;
		EXPECT_EQ(ReadFileText(path), text);
		EXPECT_EQ(Names(dir).size(), 1u);
	}
	std::string error;
	EXPECT_FALSE(Write(path + "x", "too long", &error));
	EXPECT_EQ(error, "cannot write " + path + "x: File name too long");
}

// What a program killed while writing left beside a file goes at the next
// write of that file; a temporary as young as a write in progress, another
// file's and names not of the program's kind stay.
TEST(AtomicWrite, TheNextWriteRemovesWhatAKilledOneLeft) {
	const std::string dir = TempDir("atomic_stale");
	const std::vector<std::string> stale = {".a.png.Xy12Zq", ".a.png.000000"};
	const std::vector<std::string> kept = {".a.png.Fresh1", ".a.png.keep", ".a.png.Xy12Zq7", ".b.png.Xy12Zq",
	                                       "a.png.Xy12Zq"};
	for (const auto& names : {stale, kept})
		for (const std::string& name : names) Put(dir + "/" + name, "left");
	const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(2);
	for (const std::string& name : stale) fs::last_write_time(dir + "/" + name, old);
	for (const std::string& name : kept)
		if (name != ".a.png.Fresh1") fs::last_write_time(dir + "/" + name, old);
	std::string error;
	ASSERT_TRUE(Write(dir + "/a.png", "picture", &error)) << error;
	std::vector<std::string> expected = kept;
	expected.push_back("a.png");
	std::sort(expected.begin(), expected.end());
	EXPECT_EQ(Names(dir), expected);
}

constexpr int kShots = 60;

std::vector<std::string> ShotArgs(const std::string& dir) {
	std::vector<std::string> args{"--headless", "--clock", "1000", "--max-frames", std::to_string(kShots)};
	for (int frame = 1; frame <= kShots; frame++)
		args.insert(args.end(), {"--shot", std::to_string(frame) + ":" + dir + "/s" + std::to_string(frame) + ".png"});
	return args;
}

// Pictures written one a frame, killed after a given one: the folder only
// ever shows whole pictures, never a temporary, and none is left.
TEST(AtomicWrite, AProgramKilledWhileWritingLeavesNoTemporary) {
	for (const int killAfter : {1, 7, 20, 41}) {
		SCOPED_TRACE(killAfter);
		const std::string dir = TempDir("atomic_kill");
		const pid_t pid = StartCommand(ProgramCommand(ShotArgs(dir)));
		ASSERT_GT(pid, 0);
		const std::string last = dir + "/s" + std::to_string(killAfter) + ".png";
		std::vector<std::string> seen;
		int status = -1;
		while (status == -1 && !fs::exists(last)) {
			for (const std::string& name : Names(dir))
				if (name[0] == '.') seen.push_back(name);
			int raw = 0;
			if (waitpid(pid, &raw, WNOHANG) == pid) status = raw;
			std::this_thread::yield();
		}
		if (status == -1) {
			kill(pid, SIGKILL);
			waitpid(pid, nullptr, 0);
		}
		EXPECT_EQ(seen, std::vector<std::string>{}) << "a temporary showed while pictures were written";
		for (const std::string& name : Names(dir)) EXPECT_NE(name[0], '.') << name << " was left behind";
	}
}

// Pictures, like the settings, are written where a link leads, and a name as
// long as the folder allows is taken.
TEST(AtomicWrite, ShotsGoThroughLinksAndTakeTheLongestNames) {
	const std::string dir = TempDir("atomic_shots");
	fs::create_directory(dir + "/pictures");
	fs::create_symlink("pictures/real.png", dir + "/link.png");
	const std::string longName = dir + "/" + std::string(250, 'p') + ".png";
	for (int run = 0; run < 2; run++) {
		std::string err;
		EXPECT_EQ(RunProgram({"--headless", "--clock", "1000", "--max-frames", "3", "--shot", "2:" + dir + "/link.png",
		                      "--shot", "3:" + longName},
		                     &err),
		          3)
		    << err;
		EXPECT_TRUE(fs::is_symlink(dir + "/link.png"));
		PngPicture picture;
		EXPECT_TRUE(ReadPng(dir + "/pictures/real.png", &picture));
		EXPECT_TRUE(ReadPng(longName, &picture));
		EXPECT_EQ(Names(dir + "/pictures"), std::vector<std::string>{"real.png"});
		EXPECT_EQ(Names(dir).size(), 3u);
	}
}

}  // namespace
