// The remembered settings: what a file reads as, the warning for each kind
// of bad line, files that cannot be read, where the file is, and writing a
// setting back without losing anything the player wrote.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <utility>

#include "i_settings.h"
#include "test_support.h"

namespace {

using Lines = std::vector<std::pair<std::string, std::string>>;

// Takes what a file gives as the program's table would, in shape only: the
// keys it knows, with any value but none.
SettingTaker Recorder(Lines* taken) {
	// The taker keeps a pointer to the caller's list, so the list must outlive it. A refusal
	// returns false with the reason in why, and the parser puts the path and line number in front
	// of that reason.
	return [taken](std::string_view key, std::string_view value, std::string* why) {
		static const std::set<std::string_view> kKnown = {"scale", "fullscreen", "square_pixels", "auto_pause",
		                                                 "fps", "repeat_delay_ms", "repeat_rate"};
		if (!kKnown.count(key)) {
			*why = "unknown setting \"" + std::string(key) + "\"";
			return false;
		}
		if (value.empty()) {
			*why = std::string(key) + " needs a value";
			return false;
		}
		// Builds strings of its own from the views, so the list stays valid after the parsed text
		// is gone.
		taken->emplace_back(key, value);
		return true;
	};
}

// Starts from an empty list and returns the accepted pairs in file order, with repeated keys kept.
// Callers can therefore compare both order and duplicates, not just the final value of a key.
Lines Parse(const std::string& text, const std::string& path, std::vector<std::string>* warnings) {
	Lines taken;
	I_ParseSettings(text, path, Recorder(&taken), warnings);
	return taken;
}

// The same as Parse, but the text comes from the file at path, so failures to open or read it can
// also end up in warnings.
Lines Read(const std::string& path, std::vector<std::string>* warnings) {
	Lines taken;
	I_ReadSettings(path, Recorder(&taken), warnings);
	return taken;
}

// The order matters, since lists are compared element by element. The write tests also store these
// pairs one at a time and expect them back in this order.
const Lines kEvery = {{"scale", "3"}, {"fullscreen", "true"}, {"square_pixels", "false"}, {"auto_pause", "false"},
                      {"fps", "70"},  {"repeat_delay_ms", "250"}, {"repeat_rate", "30"}};

TEST(SettingsParse, GoodFilesReadAsExpected) {
	// A value runs from the first '=' to the first '#', with the blanks around it dropped: "fps =
	// 70#smooth" gives 70. The text is passed on uninterpreted, so 0070 keeps its zeros and "lots"
	// is no error here; judging values is left to the taker.
	const struct {
		const char* name;
		std::string text;
		Lines expected;
	} cases[] = {
	    {"Empty", "", {}},
	    {"OnlyCommentsAndBlanks", "# nothing yet\n\n   \n\t# indented\n#fps = 5\n", {}},
	    {"EveryKey",
	     "scale = 3\nfullscreen = true\nsquare_pixels = false\nauto_pause = false\nfps = 70\n"
	     "repeat_delay_ms = 250\nrepeat_rate = 30\n",
	     kEvery},
	    {"SpacingAndComments",
	     "# mine\n  scale=3\nfullscreen\t=\ttrue\t# Alt+Enter\nsquare_pixels =false\n"
	     "auto_pause= false   \n\nfps = 70#smooth\nrepeat_delay_ms   =   250 # ms\n"
	     "repeat_rate = 30 # a second # twice\n",
	     kEvery},
	    {"CrLfAndByteOrderMark", "\xEF\xBB\xBF" "fps = 60\r\n# note\r\n\r\nfullscreen = true\r\n",
	     {{"fps", "60"}, {"fullscreen", "true"}}},
	    {"NoFinalNewline", "fps = 9", {{"fps", "9"}}},
	    // A file cut off after a CRLF line's CR.
	    {"LoneCrAtTheEnd", "fps = 9\r\nscale = 2\r", {{"fps", "9"}, {"scale", "2"}}},
	    {"CommentsInAnyLanguage", "# plein écran\nfullscreen = false # 全画面\n", {{"fullscreen", "false"}}},
	    {"EveryLineInOrder", "fps = 10\nfps = 20\n", {{"fps", "10"}, {"fps", "20"}}},
	    {"ValuesAsWritten", "fps = 0070\nscale = lots\n", {{"fps", "0070"}, {"scale", "lots"}}},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		std::vector<std::string> warnings;
		EXPECT_EQ(Parse(c.text, "braxomel.conf", &warnings), c.expected);
		// The message is built only when the check fails, so front() is not called on an empty
		// list.
		EXPECT_TRUE(warnings.empty()) << warnings.front();
	}
}

TEST(SettingsParse, EachBadLineHasItsWarning) {
	const struct {
		// A std::string rather than a char pointer, because one case has a NUL inside it and needs
		// its length of 9 kept.
		std::string text;
		std::vector<std::string> warnings;
		// The comment is cut off before '=' is looked for, so "fps # = 60" has no '=' left, while
		// "fps = 6=0" splits at its first one. Byte and length checks cover comments too: 0x7F
		// after a '#' still warns. Only one CR belongs to the line end, so the first of two counts
		// as a control character. The long case is 9 + 992 = 1001 characters, one over the limit.
		Lines expected;  // what the good lines still give
	} cases[] = {
	    // Lines that are not settings.
	    {"fullscreen\n", {"b.conf:1: expected \"key = value\""}, {}},
	    {"= true\n", {"b.conf:1: expected \"key = value\""}, {}},
	    {"  =\n", {"b.conf:1: expected \"key = value\""}, {}},
	    {"fps 60\n", {"b.conf:1: expected \"key = value\""}, {}},
	    {"[window]\n", {"b.conf:1: expected \"key = value\""}, {}},
	    {"fps # = 60\n", {"b.conf:1: expected \"key = value\""}, {}},
	    // What the taker refuses, it says.
	    {"colour = blue\n", {"b.conf:1: unknown setting \"colour\""}, {}},
	    {"square pixels = true\n", {"b.conf:1: unknown setting \"square pixels\""}, {}},
	    {"scale =\n", {"b.conf:1: scale needs a value"}, {}},
	    {"fps =   # later\n", {"b.conf:1: fps needs a value"}, {}},
	    // A value is what stands between '=' and the comment, blanks and all.
	    {"fps = 60 70\n", {}, {{"fps", "60 70"}}},
	    {"fps = 6=0\n", {}, {{"fps", "6=0"}}},
	    // Bytes and sizes.
	    {std::string("fps = 6\0\n", 9), {"b.conf:1: NUL byte"}, {}},
	    {"fps = 6\x01\n", {"b.conf:1: control character 0x01"}, {}},
	    {"fps = 6\rfps = 7\n", {"b.conf:1: control character 0x0D"}, {}},
	    {"fps = 6\r\r\n", {"b.conf:1: control character 0x0D"}, {}},
	    {"# \x7F\n", {"b.conf:1: control character 0x7F"}, {}},
	    {"fps = 6 #" + std::string(992, 'x') + "\n", {"b.conf:1: line is longer than 1000 characters"}, {}},
	    // Line numbers count every line, whatever its end; the mark is not one.
	    {"\xEF\xBB\xBF# top\r\n\r\nfps = 60\r\ncolour = x\r\n", {"b.conf:4: unknown setting \"colour\""},
	     {{"fps", "60"}}},
	    // A bad line is skipped: the lines around it stand.
	    {"fps = 60\nfullscreen\nfps =\nscale = 2\n",
	     {"b.conf:2: expected \"key = value\"", "b.conf:3: fps needs a value"},
	     {{"fps", "60"}, {"scale", "2"}}},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.text);
		std::vector<std::string> warnings;
		EXPECT_EQ(Parse(c.text, "b.conf", &warnings), c.expected);
		EXPECT_EQ(warnings, c.warnings);
	}
}

// The limit counts the line's own characters, not its line end.
TEST(SettingsParse, LongestLineIsAccepted) {
	const std::string line = "fps = 60" + std::string(991, ' ') + "#";
	// Stops the test if the sum 8 + 991 + 1 is ever off, since it would then no longer sit on the
	// limit.
	ASSERT_EQ(line.size(), 1000u);
	std::vector<std::string> warnings;
	// The first copy is 1002 bytes with its CR and LF and must still pass; the second ends with
	// the text, with no line end at all.
	EXPECT_EQ(Parse(line + "\r\n" + line, "b.conf", &warnings), (Lines{{"fps", "60"}, {"fps", "60"}}));
	EXPECT_TRUE(warnings.empty()) << warnings.front();
}

// A file of nonsense (a log given to --config) says so in a few lines, not
// in thousands.
TEST(SettingsParse, WarningsStopAtTen) {
	std::string text;
	for (int i = 0; i < 5000; i++) text += "error: something\n";
	// Comes after the point where warnings stop, to show that lines are still read and settings
	// still taken once the list is full.
	text += "fps = 50\n";
	std::vector<std::string> warnings;
	EXPECT_EQ(Parse(text, "log", &warnings), (Lines{{"fps", "50"}}));
	ASSERT_EQ(warnings.size(), 11u);
	EXPECT_EQ(warnings[9], "log:10: expected \"key = value\"");
	// 5000 bad lines less the ten shown.
	EXPECT_EQ(warnings[10], "log: 4990 more bad lines not shown");

	warnings.clear();
	// Eleven bad lines leave exactly one over, which needs the singular "line" in the summary.
	Parse("x\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\n", "log", &warnings);
	ASSERT_EQ(warnings.size(), 11u);
	EXPECT_EQ(warnings[10], "log: 1 more bad line not shown");
	// A caller may pass no warning list at all; the bad line is then just skipped.
	EXPECT_TRUE(Parse("x\n", "log", nullptr).empty());
}

// GoogleTest makes a new fixture object for each test, so warnings_ starts empty and a folder is
// asked for again each time.
class SettingsRead : public ::testing::Test {
protected:
	std::string Write(const std::string& name, const std::string& text) {
		const std::string path = dir_ + "/" + name;
		// The unnamed stream is destroyed at the end of the statement, so the text is flushed and
		// the file closed before a test opens it.
		std::ofstream(path, std::ios::binary) << text;
		return path;
	}
	std::string dir_ = TempDir("settings_read");
	std::vector<std::string> warnings_;
};

TEST_F(SettingsRead, ReadsAFileAndNamesItInWarnings) {
	const std::string path = Write("braxomel.conf", "scale = 2\nfps =\n");
	EXPECT_EQ(Read(path, &warnings_), (Lines{{"scale", "2"}}));
	// The warning begins with the path exactly as it was passed in, folder included.
	EXPECT_EQ(warnings_, std::vector<std::string>{path + ":2: fps needs a value"});
}

TEST_F(SettingsRead, MissingFileIsSilent) {
	// A missing folder counts as a missing file and is just as silent. A path that runs through an
	// ordinary file is different and does warn, as the next test shows.
	for (const std::string& path : {dir_ + "/absent.conf", dir_ + "/no/such/folder/braxomel.conf"}) {
		EXPECT_TRUE(Read(path, &warnings_).empty());
		EXPECT_TRUE(warnings_.empty()) << warnings_.front();
	}
}

TEST_F(SettingsRead, UnreadableFileWarnsOnceWithTheReason) {
	const std::string file = Write("file", "fps = 5\n");
	const std::string fifo = dir_ + "/fifo";
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
	const std::string huge = Write("huge", "");
	// One byte over the limit. The size has to be checked before the content, or the NULs would
	// give "not a text file" instead.
	std::filesystem::resize_file(huge, (64u << 10) + 1);  // sparse: all NULs, but refused by its size
	// The system's own error text is used where opening fails; the other reasons are the reader's.
	// The binary case is 11 bytes: a good line of 8, then three that are not text.
	const struct {
		std::string path, reason;
	} cases[] = {
	    {dir_, "Is a directory"},
	    {file + "/braxomel.conf", "Not a directory"},
	    {fifo, "not a regular file"},  // opening it must not wait for a writer
	    {"/dev/null", "not a regular file"},
	    {huge, "larger than 64 KiB"},
	    {Write("binary", std::string("fps = 5\n\0\x01\x02", 11)), "not a text file"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.path);
		warnings_.clear();
		// Nothing is taken even from a file with a good line in it. I_ParseSettings skips a line
		// with a NUL and goes on, but a file holding such bytes is refused whole.
		EXPECT_TRUE(Read(c.path, &warnings_).empty());
		EXPECT_EQ(warnings_, std::vector<std::string>{"cannot read " + c.path + ": " + c.reason});
	}
}

TEST_F(SettingsRead, LargestFileIsRead) {
	// The first line is 8 bytes, so the newlines bring the file to exactly 65536, the largest size
	// allowed. They read as blank lines and give no warnings.
	const std::string path = Write("big", "fps = 5\n" + std::string((64u << 10) - 8, '\n'));
	EXPECT_EQ(Read(path, &warnings_), (Lines{{"fps", "5"}}));
	EXPECT_TRUE(warnings_.empty()) << warnings_.front();
}

// Sets and restores the variables the path comes from.
class SettingsPath : public ::testing::Test {
protected:
	// An empty optional means the variable is not set, which the table below keeps apart from one
	// set to an empty string.
	static void Set(const char* name, const std::optional<std::string>& value) { ScopedEnvironment::Set(name, value); }
	ScopedEnvironment environment_{{"XDG_CONFIG_HOME", "HOME"}};
};

TEST_F(SettingsPath, FollowsXdgThenHome) {
	using Value = std::optional<std::string>;
	// XDG_CONFIG_HOME counts only when it is an absolute path; empty or relative, it is passed
	// over for HOME with "/.config" added. A slash at the end is not doubled, so "/" gives
	// "/braxomel/braxomel.conf". With neither variable usable the path is empty, and
	// I_WriteSetting refuses that as having no file.
	const struct {
		Value xdg, home;
		std::string path;
	} cases[] = {
	    {"/x/config", "/home/p", "/x/config/braxomel/braxomel.conf"},
	    {"/x/config/", "/home/p", "/x/config/braxomel/braxomel.conf"},
	    {"/", "/home/p", "/braxomel/braxomel.conf"},
	    {"/x", std::nullopt, "/x/braxomel/braxomel.conf"},
	    {std::nullopt, "/home/p", "/home/p/.config/braxomel/braxomel.conf"},
	    {"", "/home/p", "/home/p/.config/braxomel/braxomel.conf"},
	    {"relative/config", "/home/p", "/home/p/.config/braxomel/braxomel.conf"},
	    {std::nullopt, "/home/p/", "/home/p/.config/braxomel/braxomel.conf"},
	    {std::nullopt, "/", "/.config/braxomel/braxomel.conf"},
	    {std::nullopt, std::nullopt, ""},
	    {std::nullopt, "", ""},
	    {"relative", std::nullopt, ""},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.xdg.value_or("(unset)") + " " + c.home.value_or("(unset)"));
		Set("XDG_CONFIG_HOME", c.xdg);
		Set("HOME", c.home);
		// The variables have to be read at each call: a path remembered from the first row would
		// fail later ones.
		EXPECT_EQ(I_SettingsPath(), c.path);
	}
}

// Tests steer Set through the members: path_ says which file is written and newFile_ what a newly
// made one starts with. A test may change either before it calls Set.
class SettingsWrite : public ::testing::Test {
protected:
	std::string Write(const std::string& text) {
		// Opening the stream this way empties the file first, so a test can call Write repeatedly
		// and start afresh each time.
		std::ofstream(path_, std::ios::binary) << text;
		return path_;
	}
	// The names in the folder: a temporary file left behind shows here.
	std::vector<std::string> Names(const std::string& folder) const {
		std::vector<std::string> names;
		for (const auto& entry : std::filesystem::directory_iterator(folder))
			names.push_back(entry.path().filename().string());
		// A directory iterator gives names in no fixed order, so they are sorted before being
		// compared.
		std::sort(names.begin(), names.end());
		return names;
	}
	// Sets key to value and returns the file's text afterwards.
	std::string Set(const std::string& key, const std::string& value) {
		std::string error;
		// EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
		// a function that returns a string.
		EXPECT_TRUE(I_WriteSetting(path_, key, value, newFile_, &error)) << error;
		return ReadFileText(path_);
	}
	std::string dir_ = TempDir("settings_write");
	// Built from dir_, so it has to be declared after it: members are initialised in the order
	// they are declared.
	std::string path_ = dir_ + "/braxomel.conf";
	std::string newFile_;  // how a file made here starts
	std::string error_;
};

// Holds what a careless rewrite would spoil: a note after a value, a tab and no blanks around '=',
// an unknown key, a line that is no setting, a value of the wrong kind and a comment at the end.
const char kFixture[] =
    "# BRAXOMEL, as I like it\n"
    "\n"
    "scale = 3   # the laptop\n"
    "\tfullscreen=false   # Alt+Enter changes this\n"
    "colour = blue\n"
    "[window]\n"
    "fps = fast\n"
    "# the end\n";

TEST_F(SettingsWrite, KeepsCommentsOrderAndUnknownLines) {
	// Written once only. The three changes below build on each other, so each expected text also
	// holds the results of those before it.
	Write(kFixture);
	EXPECT_EQ(Set("fullscreen", "true"),
	          "# BRAXOMEL, as I like it\n"
	          "\n"
	          "scale = 3   # the laptop\n"
	          "\tfullscreen=true   # Alt+Enter changes this\n"
	          "colour = blue\n"
	          "[window]\n"
	          "fps = fast\n"
	          "# the end\n");
	// The key is not in the file, so a line in the plain "key = value" form goes at the very end,
	// after the closing comment.
	EXPECT_EQ(Set("auto_pause", "false"),
	          "# BRAXOMEL, as I like it\n"
	          "\n"
	          "scale = 3   # the laptop\n"
	          "\tfullscreen=true   # Alt+Enter changes this\n"
	          "colour = blue\n"
	          "[window]\n"
	          "fps = fast\n"
	          "# the end\n"
	          "auto_pause = false\n");
	// The bad line for the key is the one that is mended.
	EXPECT_EQ(Set("fps", "60"),
	          "# BRAXOMEL, as I like it\n"
	          "\n"
	          "scale = 3   # the laptop\n"
	          "\tfullscreen=true   # Alt+Enter changes this\n"
	          "colour = blue\n"
	          "[window]\n"
	          "fps = 60\n"
	          "# the end\n"
	          "auto_pause = false\n");
	EXPECT_EQ(Names(dir_), std::vector<std::string>{"braxomel.conf"});
}

TEST_F(SettingsWrite, RewritesTheLineInPlace) {
	// Only the value is replaced, from its first character to its last, so "yes please" goes as a
	// whole and the blanks and notes around it stay. With no value there, the new one follows the
	// blank after '=' if the line has one before it: "fullscreen =" becomes "fullscreen = true",
	// but "fullscreen=" becomes "fullscreen=true". A line without an end does not gain one.
	const struct {
		std::string before, after;
	} cases[] = {
	    {"fullscreen = false\n", "fullscreen = true\n"},
	    {"fullscreen=false\n", "fullscreen=true\n"},
	    {"  fullscreen\t=\tfalse  # the note stays\n", "  fullscreen\t=\ttrue  # the note stays\n"},
	    {"fullscreen = false#tight\n", "fullscreen = true#tight\n"},
	    {"fullscreen = false   \n", "fullscreen = true   \n"},
	    {"fullscreen = yes please\n", "fullscreen = true\n"},
	    {"fullscreen =\n", "fullscreen = true\n"},
	    {"fullscreen=\n", "fullscreen=true\n"},
	    {"fullscreen =   # not sure yet\n", "fullscreen = true # not sure yet\n"},
	    {"fullscreen = false\r\n", "fullscreen = true\r\n"},
	    {"fullscreen = false", "fullscreen = true"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.before);
		// The closing comment is added only after a finished line; otherwise it would run on from
		// the setting and the case with no final newline would be lost.
		Write("# top\n" + c.before + (c.before.back() == '\n' ? "# end\n" : ""));
		EXPECT_EQ(Set("fullscreen", "true"), "# top\n" + c.after + (c.after.back() == '\n' ? "# end\n" : ""));
	}
	// The byte order mark must not be taken as part of the first key, or the line would not be
	// found and a second one would be appended.
	Write("\xEF\xBB\xBF" "fullscreen = false\r\nfps = 5\r\n");
	EXPECT_EQ(Set("fullscreen", "true"), "\xEF\xBB\xBF" "fullscreen = true\r\nfps = 5\r\n");
}

// Reading takes the last line, so the last is the one to change: changing
// an earlier one would leave the later one in force.
TEST_F(SettingsWrite, RewritesTheLastOfSeveral) {
	Write("fullscreen = true\nfps = 5\nfullscreen = false # again\nscale = 2\n");
	EXPECT_EQ(Set("fullscreen", "true"), "fullscreen = true\nfps = 5\nfullscreen = true # again\nscale = 2\n");
	// Now the last line already has the wanted value, so the text stays as it was, although the
	// first line says otherwise.
	Write("fullscreen = true\nfps = 5\nfullscreen = false # again\nscale = 2\n");
	EXPECT_EQ(Set("fullscreen", "false"), "fullscreen = true\nfps = 5\nfullscreen = false # again\nscale = 2\n");
	std::vector<std::string> warnings;
	EXPECT_EQ(Read(path_, &warnings).back(), (std::pair<std::string, std::string>{"scale", "2"}));
}

TEST_F(SettingsWrite, LinesThatOnlyLookAlikeAreLeftAlone) {
	// The last line is 18 + 990 = 1008 characters, which the reader skips as too long. Changing it
	// would have no effect at the next start, so the writer passes over it as well and appends a
	// line that will be read.
	const std::string text = "# fullscreen = false\nFullscreen = false\nfullscreen_x = false\n"
	                         "fullscreen false\nfps = 5 # fullscreen = false\n"
	                         "fullscreen = false" + std::string(990, ' ') + "\n";
	Write(text);
	EXPECT_EQ(Set("fullscreen", "true"), text + "fullscreen = true\n");
}

TEST_F(SettingsWrite, AppendsInTheFilesLineEnds) {
	// An unfinished last line is ended first, or the result would be "fps = 5fullscreen = true".
	// The line end follows the file: CRLF where it has CRLF, LF where it has LF or nothing to go
	// by. A lone CR at the end counts as half a CRLF and is completed with its LF.
	const struct {
		std::string before, after;
	} cases[] = {
	    {"", "fullscreen = true\n"},
	    {"fps = 5\n", "fps = 5\nfullscreen = true\n"},
	    {"fps = 5", "fps = 5\nfullscreen = true\n"},
	    {"fps = 5\r\n", "fps = 5\r\nfullscreen = true\r\n"},
	    {"fps = 5\r\n# no end", "fps = 5\r\n# no end\r\nfullscreen = true\r\n"},
	    {"fps = 5\r", "fps = 5\r\nfullscreen = true\r\n"},
	    {"\n\n", "\n\nfullscreen = true\n"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.before);
		Write(c.before);
		EXPECT_EQ(Set("fullscreen", "true"), c.after);
	}
}

TEST_F(SettingsWrite, WhatIsWrittenReadsBack) {
	// The first call creates the file and the later ones append, so the lines end up in the order
	// of kEvery.
	for (const auto& [key, value] : kEvery) Set(key, value);
	std::vector<std::string> warnings;
	EXPECT_EQ(Read(path_, &warnings), kEvery);
	EXPECT_TRUE(warnings.empty()) << warnings.front();
}

TEST_F(SettingsWrite, RefusesWhatCouldNotBeReadBack) {
	// The line to be written has to read back as the same key and value. "60 # x" would come back
	// as 60, " 60" would lose its blank, and a '#' in the key would turn the rest into a comment.
	// A newline in the key would add a line of its own. The last value makes 6 + 995 = 1001
	// characters.
	const struct {
		std::string key, value, message;
	} cases[] = {
	    {"fullscreen", "", "bad setting \"fullscreen = \""},
	    {"", "true", "expected \"key = value\""},
	    {"fps", "60 # x", "bad setting \"fps = 60 # x\""},
	    {"fps", " 60", "bad setting \"fps =  60\""},
	    {"fps = 5\nfps", "60", "control character 0x0A"},
	    {"fps=5 #", "60", "bad setting \"fps=5 # = 60\""},
	    {"fps", std::string(995, '6'), "line is longer than 1000 characters"},
	};
	Write(kFixture);
	for (const auto& c : cases) {
		SCOPED_TRACE(c.key + " = " + c.value);
		EXPECT_FALSE(I_WriteSetting(path_, c.key, c.value, newFile_, &error_));
		// The whole message is compared at every turn, so a new error replaces the one left in
		// error_ by the case before.
		EXPECT_EQ(error_, "cannot write " + path_ + ": " + c.message);
	}
	EXPECT_EQ(ReadFileText(path_), kFixture);
}

// A write-back that the next start could not read would lose every
// setting, there and at each write after it.
TEST_F(SettingsWrite, WhatIsWrittenIsNeverRefusedByTheReader) {
	// Up to the size limit, and no further.
	const std::string comment = "#" + std::string(998, 'x') + "\n";
	std::string nearlyFull;
	while (nearlyFull.size() + comment.size() <= (64u << 10) - 20) nearlyFull += comment;
	// Fills up with blank lines to 65516 bytes, 20 short of the limit. The first setting takes 8
	// of those and leaves 12, too few for the 19 bytes of "fullscreen = false" and its newline.
	nearlyFull += std::string((64u << 10) - 20 - nearlyFull.size(), '\n');
	Write(nearlyFull);
	EXPECT_EQ(Set("fps", "5"), nearlyFull + "fps = 5\n");
	EXPECT_FALSE(I_WriteSetting(path_, "fullscreen", "false", newFile_, &error_));
	EXPECT_EQ(error_, "cannot write " + path_ + ": it would grow past 64 KiB, the most a settings file may hold");
	EXPECT_EQ(ReadFileText(path_), nearlyFull + "fps = 5\n");

	// A line at the length limit gives up its blanks rather than grow.
	const std::string longest = "fullscreen = true" + std::string(977, ' ') + "# note";
	ASSERT_EQ(longest.size(), 1000u);
	Write(longest + "\n");
	// "false" is one character longer than "true" and would make 1001, so the 977 blanks before
	// the note shrink to a single one.
	EXPECT_EQ(Set("fullscreen", "false"), "fullscreen = false # note\n");
	const std::string allComment = "fullscreen = true #" + std::string(981, 'x');
	ASSERT_EQ(allComment.size(), 1000u);
	Write(allComment + "\n");
	// Here only one blank stands before the '#', so there is nothing to give up. The write is
	// refused rather than the player's comment cut.
	EXPECT_FALSE(I_WriteSetting(path_, "fullscreen", "false", newFile_, &error_));
	EXPECT_EQ(error_, "cannot write " + path_ + ": the line for fullscreen would be longer than 1000 characters");

	// A file cut off after a CRLF line's CR: its line gets its LF.
	Write("scale = 2\r\nfps = 70\r");
	EXPECT_EQ(Set("fullscreen", "true"), "scale = 2\r\nfps = 70\r\nfullscreen = true\r\n");
	Write("fps = 70\r");
	// The CR is the only line end in the file, yet it is enough for the new line to get CRLF too.
	EXPECT_EQ(Set("fullscreen", "true"), "fps = 70\r\nfullscreen = true\r\n");
	std::vector<std::string> warnings;
	EXPECT_EQ(Read(path_, &warnings), (Lines{{"fps", "70"}, {"fullscreen", "true"}}));
	EXPECT_TRUE(warnings.empty()) << warnings.front();
}

// A file the program makes lists what there is to set.
TEST_F(SettingsWrite, AFileMadeHereStartsWithTheList) {
	newFile_ = "# every setting\n# fps = 35\n";
	// "# fps = 35" is a comment and does not count as the setting, so setting fps below appends a
	// line instead of changing this one.
	EXPECT_EQ(Set("fullscreen", "true"), "# every setting\n# fps = 35\nfullscreen = true\n");
	// One there already keeps its own text.
	EXPECT_EQ(Set("fps", "60"), "# every setting\n# fps = 35\nfullscreen = true\nfps = 60\n");
}

TEST_F(SettingsWrite, CreatesMissingFolders) {
	const std::string folder = dir_ + "/config/braxomel";
	// Neither folder on the way exists yet, so two levels have to be made.
	path_ = folder + "/braxomel.conf";
	EXPECT_EQ(Set("fullscreen", "true"), "fullscreen = true\n");
	struct stat info {};
	ASSERT_EQ(stat(folder.c_str(), &info), 0);
	// The mask drops the file type bits from st_mode. Both new folders are open to their owner
	// alone.
	EXPECT_EQ(info.st_mode & 0777, 0700u);
	ASSERT_EQ(stat((dir_ + "/config").c_str(), &info), 0);
	EXPECT_EQ(info.st_mode & 0777, 0700u);
	EXPECT_EQ(Names(folder), std::vector<std::string>{"braxomel.conf"});
}

TEST_F(SettingsWrite, FailsWhenAFolderIsAFile) {
	std::ofstream(dir_ + "/braxomel", std::ios::binary) << "not a folder";
	path_ = dir_ + "/braxomel/braxomel.conf";
	EXPECT_FALSE(I_WriteSetting(path_, "fullscreen", "true", newFile_, &error_));
	// The reason is the system's answer to making a folder where a file of that name stands.
	EXPECT_EQ(error_, "cannot write " + path_ + ": cannot make the folder " + dir_ + "/braxomel: File exists");
	const std::string deeper = dir_ + "/braxomel/deeper/braxomel.conf";
	EXPECT_FALSE(I_WriteSetting(deeper, "fullscreen", "true", newFile_, &error_));
	// The message names the first folder that could not be made, not the deepest one wanted.
	EXPECT_EQ(error_, "cannot write " + deeper + ": cannot make the folder " + dir_ + "/braxomel: File exists");
	EXPECT_EQ(ReadFileText(dir_ + "/braxomel"), "not a folder");
	EXPECT_EQ(Names(dir_), std::vector<std::string>{"braxomel"});
}

// A file it cannot read could hold anything: it stays as it is.
TEST_F(SettingsWrite, LeavesAFileItCannotReadAlone) {
	std::filesystem::create_directory(path_);
	EXPECT_FALSE(I_WriteSetting(path_, "fullscreen", "true", newFile_, &error_));
	// The error says "read", not "write": the old text is needed to build the new one, so the
	// attempt ends before anything is written.
	EXPECT_EQ(error_, "cannot read " + path_ + ": Is a directory");
	EXPECT_TRUE(std::filesystem::is_empty(path_));
	std::filesystem::remove(path_);

	// The literal is split after \x7F because 'E' is a hex digit and would be taken into the
	// escape.
	const char kBinary[] = "\x7F" "ELF\0\0fullscreen = false\n";
	// sizeof counts past the NULs inside, where strlen would stop; one is taken off for the NUL
	// that ends the literal.
	const std::string binary(kBinary, sizeof kBinary - 1);
	Write(binary);
	EXPECT_FALSE(I_WriteSetting(path_, "fullscreen", "true", newFile_, &error_));
	EXPECT_EQ(error_, "cannot read " + path_ + ": not a text file");
	EXPECT_EQ(ReadFileText(path_), binary);
	EXPECT_EQ(Names(dir_), std::vector<std::string>{"braxomel.conf"});
}

// A write cut short (here by a file size limit, as a full disk would) keeps
// the old file whole and leaves no temporary file.
TEST_F(SettingsWrite, FailedWriteKeepsTheOldFile) {
	Write("fps = 5\n");
	rlimit saved{};
	ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
	rlimit limited = saved;
	// The old 8 bytes fit within 12, but the new text needs 8 + 22 = 30, so the write fails
	// partway. Only the soft limit is lowered, which lets the process raise it again afterwards.
	limited.rlim_cur = 12;
	// By default SIGXFSZ ends the process. Ignored, it lets the write fail with an error that
	// I_WriteSetting can report.
	const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
	ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
	const bool wrote = I_WriteSetting(path_, "repeat_delay_ms", "250", newFile_, &error_);
	// The limit and the handler are put back before any check runs, since the limit covers every
	// file the process writes, a test report included. That is why the result is kept in wrote.
	setrlimit(RLIMIT_FSIZE, &saved);
	signal(SIGXFSZ, oldHandler);
	EXPECT_FALSE(wrote);
	EXPECT_EQ(error_, "cannot write " + path_ + ": File too large");
	EXPECT_EQ(ReadFileText(path_), "fps = 5\n");
	EXPECT_EQ(Names(dir_), std::vector<std::string>{"braxomel.conf"});
}

// Kept elsewhere and linked in, as dotfile managers do: the link stays a
// link, and the file it leads to gets the setting.
TEST_F(SettingsWrite, WritesThroughASymbolicLink) {
	std::filesystem::create_directory(dir_ + "/dotfiles");
	const std::string real = dir_ + "/dotfiles/braxomel.conf";
	std::ofstream(real, std::ios::binary) << "# mine\nfullscreen = false\n";
	// The target of a relative link counts from the folder the link is in, not from the working
	// directory. path_ leads to the file through two links, so following just one would end at
	// hop.
	std::filesystem::create_symlink("dotfiles/braxomel.conf", dir_ + "/hop");
	std::filesystem::create_symlink("hop", path_);
	EXPECT_EQ(Set("fullscreen", "true"), "# mine\nfullscreen = true\n");
	EXPECT_TRUE(std::filesystem::is_symlink(path_));
	EXPECT_EQ(ReadFileText(real), "# mine\nfullscreen = true\n");
	// The folder the links lead to is the one to look in for a leftover temporary file here.
	EXPECT_EQ(Names(dir_ + "/dotfiles"), std::vector<std::string>{"braxomel.conf"});

	// A link to a file not made yet: the file is made where it leads.
	const std::string dangling = dir_ + "/dangling";
	// The folder "new" is missing as well, so it has to be made where the link leads.
	std::filesystem::create_symlink("dotfiles/new/braxomel.conf", dangling);
	std::string error;
	EXPECT_TRUE(I_WriteSetting(dangling, "fps", "60", newFile_, &error)) << error;
	EXPECT_EQ(ReadFileText(dir_ + "/dotfiles/new/braxomel.conf"), "fps = 60\n");
	EXPECT_TRUE(std::filesystem::is_symlink(dangling));
}

TEST_F(SettingsWrite, NoFileNameIsRefused) {
	// An empty path is what I_SettingsPath returns when neither variable gives a folder, so it
	// gets a message of its own.
	EXPECT_FALSE(I_WriteSetting("", "fullscreen", "true", newFile_, &error_));
	EXPECT_EQ(error_, "cannot write the settings: there is no settings file (no HOME)");
}

}  // namespace
