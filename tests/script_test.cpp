// The key-script format: what good scripts read as, the exact message for
// each kind of bad line, key names that read back as the same key, and
// loading from files.
#include <gtest/gtest.h>

#include <charconv>
#include <filesystem>
#include <fstream>

#include "i_script.h"
#include "test_support.h"

namespace {

// For the messages: the script in a line.
std::string Describe(const Script& s) {
	// Settings that are absent are left out, which keeps them apart from settings of zero. A key
	// is written as frame:character/scan, so Right at frame 0 reads 0:0/77.
	std::string out;
	// std::to_string prints six decimals, so two clocks that differ only beyond them look alike in
	// the message although the comparison fails.
	if (s.clock) out += "clock=" + std::to_string(*s.clock) + " ";
	if (s.fps) out += "fps=" + std::to_string(*s.fps) + " ";
	for (const ScriptKey& k : s.keys)
		out += std::to_string(k.frame) + ":" + std::to_string(k.key.ch) + "/" +
		       std::to_string(k.key.scan) + " ";
	if (s.end) out += "end=" + std::to_string(*s.end);
	return out;
}

struct GoodCase {
	const char* name;
	const char* text;
	Script expected;
};

// Leaves clock, fps and end unset. The comparison with a parsed script then also shows that the
// parser makes up no defaults for them.
Script Keys(std::vector<ScriptKey> keys) {
	Script s;
	s.keys = std::move(keys);
	return s;
}

Script WithSettings(double clock, int fps, std::vector<ScriptKey> keys, int64_t end) {
	Script s = Keys(std::move(keys));
	s.clock = clock;
	s.fps = fps;
	s.end = end;
	return s;
}

Script EndOnly(int64_t end) {
	Script s;
	s.end = end;
	return s;
}

// A character key has its code in the first field and 0 in the second; an extended key has 0 in
// the first and its scan code in the second. Codes are decimal even with leading zeros: char:013
// is 13, the same key as Enter. A # right after the frame is the key itself, and only a later one
// starts a comment.
const GoodCase kGoodScripts[] = {
    {"Empty", "", Script{}},
    {"OnlyBlanksAndComments", "\n   \n\t\n# nothing here\n  # indented comment\n", Script{}},
    {"Full", "clock 45296.123\nfps 70\n0 Right\n12 Enter\nend 100\n",
     WithSettings(45296.123, 70, {{0, {0, 77}}, {12, {13, 0}}}, 100)},
    {"NamedKeys", "1 Enter\n1 Esc\n1 Space\n1 Tab\n1 Backspace\n2 Left\n2 Right\n2 Up\n2 Down\n",
     Keys({{1, {13, 0}}, {1, {27, 0}}, {1, {32, 0}}, {1, {9, 0}}, {1, {8, 0}},
           {2, {0, 75}}, {2, {0, 77}}, {2, {0, 72}}, {2, {0, 80}}})},
    {"PrintableKeysKeepCase", "3 a\n3 Z\n3 ~\n3 !\n3 0\n3 :\n",
     Keys({{3, {'a', 0}}, {3, {'Z', 0}}, {3, {'~', 0}}, {3, {'!', 0}}, {3, {'0', 0}},
           {3, {':', 0}}})},
    {"CodedKeys", "5 char:1\n5 char:255\n5 scan:59\n5 scan:255\n5 char:013\n",
     Keys({{5, {1, 0}}, {5, {255, 0}}, {5, {0, 59}}, {5, {0, 255}}, {5, {13, 0}}})},
    {"HashAsKey", "12 #\n13 # # a comment after the key\n",
     Keys({{12, {'#', 0}}, {13, {'#', 0}}})},
    {"TrailingComments", "clock 1 # start\nfps 1 #\n4 a # press a\nend 9 #done\n",
     [] {
	     // A comment may follow settings, keys and the end line alike, with or without a space
	     // after its #.
	     Script s = WithSettings(1, 1, {{4, {'a', 0}}}, 9);
	     return s;
     }()},
    {"SpacesAndTabsAround", " \t7\t \tx \t\n", Keys({{7, {'x', 0}}})},
    {"CrLf", "fps 35\r\n0 Esc\r\n\r\n# note\r\nend 3\r\n",
     [] {
	     // The carriage return belongs to the line end. If it stayed in the last field, the key
	     // would read as Esc plus a control character and be refused.
	     Script s = Keys({{0, {27, 0}}});
	     s.fps = 35;
	     s.end = 3;
	     return s;
     }()},
    {"NoFinalNewline", "9 q", Keys({{9, {'q', 0}}})},
    {"EqualFramesAndEndAtLastKey", "4 a\n4 b\nend 4\n", [] {
	     // Keys of the same frame keep the order of their lines, and the end may fall on the frame
	     // of the last key.
	     Script s = Keys({{4, {'a', 0}}, {4, {'b', 0}}});
	     s.end = 4;
	     return s;
     }()},
    {"LimitsOfNumbers", "clock 86399.999\nfps 1000\n1000000000000 a\nend 1000000000000\n",
     WithSettings(86399.999, 1000, {{1000000000000, {'a', 0}}}, 1000000000000)},
    {"ClockZeroAndLeadingZeros", "clock 0\nfps 0001\n007 a\n", [] {
	     // A clock of 0 is a value that was given, not a missing one, so the optional must be set.
	     Script s = Keys({{7, {'a', 0}}});
	     s.clock = 0.0;
	     s.fps = 1;
	     return s;
     }()},
    {"EndWithoutKeys", "end 0\n", EndOnly(0)},
    {"OrderOfSettingsFree", "fps 20\nclock 10.5\n", [] {
	     Script s;
	     s.clock = 10.5;
	     s.fps = 20;
	     return s;
     }()},
};

TEST(ScriptParse, GoodScriptsReadAsExpected) {
	for (const GoodCase& c : kGoodScripts) {
		SCOPED_TRACE(c.name);
		// A new script for each case, so nothing parsed earlier can hide a missing field.
		Script parsed;
		std::string error;
		ASSERT_TRUE(I_ParseScript(c.text, &parsed, &error)) << error;
		// Compared as a bool because the message comes from Describe. A mismatch lets the
		// remaining cases run, while a refused script ends the test.
		EXPECT_TRUE(parsed == c.expected) << Describe(parsed) << "\nwanted " << Describe(c.expected);
	}
}

// A recording writes the clock as the shortest decimal that reads back as
// the same double; reading must give that double exactly.
TEST(ScriptParse, ClockReadsBackExactly) {
	// 45296.123456789 and 0.1 have no exact binary form, 86399.99999999999 lies just below the
	// upper limit, and 1e-7 would be written with an exponent if the format allowed it.
	for (const double clock : {45296.123456789, 0.1, 86399.99999999999, 1e-7, 12345.0}) {
		char text[64];
		// Without a precision, to_chars writes the shortest text that reads back as the same
		// value. The fixed format is needed because the parser refuses exponents: 1e-7 must be
		// written as 0.0000001. No NUL is written, so the text is taken up to the returned end.
		const auto end = std::to_chars(text, text + sizeof text, clock, std::chars_format::fixed).ptr;
		Script parsed;
		std::string error;
		ASSERT_TRUE(I_ParseScript("clock " + std::string(text, end) + "\n", &parsed, &error)) << error;
		EXPECT_EQ(parsed.clock, clock) << std::string(text, end);
	}
}

struct BadCase {
	// A std::string rather than a char pointer, because one of the cases has a NUL byte in the
	// middle and would be cut off there.
	std::string text;
	std::string message;
};

// The first field decides how a line is read. If it starts with a digit it is a frame, so 12x is a
// bad number; otherwise it must be a known word, so -5 is an unknown one. Digits too many for any
// integer are still reported as out of range, with the text as it was written. In the line "12 #
// note" the # is the key, which makes note an extra field.
const std::vector<BadCase>& BadScripts() {
	static const std::vector<BadCase> cases = {
	    // Words and fields.
	    {"hello 5\n", "line 1: unknown word \"hello\""},
	    {"Clock 5\n", "line 1: unknown word \"Clock\""},
	    {"-5 a\n", "line 1: unknown word \"-5\""},
	    {"clock\n", "line 1: clock needs a value"},
	    {"fps # none\n", "line 1: fps needs a value"},
	    {"end\n", "line 1: end needs a frame"},
	    {"clock 5 6\n", "line 1: extra field \"6\" after clock"},
	    {"fps 5 6\n", "line 1: extra field \"6\" after fps"},
	    {"end 5 x\n", "line 1: extra field \"x\" after end"},
	    {"12\n", "line 1: missing key after frame 12"},
	    {"12 a b\n", "line 1: extra field \"b\" after the key"},
	    {"12 # note\n", "line 1: extra field \"note\" after the key"},
	    // Keys.
	    {"1 enter\n", "line 1: unknown key \"enter\""},
	    {"1 #x\n", "line 1: unknown key \"#x\""},
	    {"1 F1\n", "line 1: unknown key \"F1\""},
	    {"1 char:\n", "line 1: char code \"\" is not a whole number"},
	    {"1 char:x\n", "line 1: char code \"x\" is not a whole number"},
	    {"1 char:-1\n", "line 1: char code \"-1\" is not a whole number"},
	    {"1 char:0\n", "line 1: char code 0 is out of range (1 to 255)"},
	    {"1 char:256\n", "line 1: char code 256 is out of range (1 to 255)"},
	    {"1 scan:0\n", "line 1: scan code 0 is out of range (1 to 255)"},
	    {"1 scan:99999999999999999999999\n",
	     "line 1: scan code 99999999999999999999999 is out of range (1 to 255)"},
	    {"1 scan:7a\n", "line 1: scan code \"7a\" is not a whole number"},
	    // Numbers.
	    {"12x a\n", "line 1: frame \"12x\" is not a whole number"},
	    {"1000000000001 a\n", "line 1: frame 1000000000001 is out of range (0 to 1000000000000)"},
	    {"99999999999999999999999999 a\n",
	     "line 1: frame 99999999999999999999999999 is out of range (0 to 1000000000000)"},
	    {"end 1e3\n", "line 1: frame \"1e3\" is not a whole number"},
	    {"end 1000000000001\n", "line 1: frame 1000000000001 is out of range (0 to 1000000000000)"},
	    {"clock 86400\n", "line 1: clock 86400 is out of range (0 to below 86400)"},
	    {"clock 86399.99999999999999999\n",
	     "line 1: clock 86399.99999999999999999 is out of range (0 to below 86400)"},
	    {"clock -1\n", "line 1: clock \"-1\" is not a decimal number"},
	    {"clock +1\n", "line 1: clock \"+1\" is not a decimal number"},
	    {"clock 1e3\n", "line 1: clock \"1e3\" is not a decimal number"},
	    {"clock inf\n", "line 1: clock \"inf\" is not a decimal number"},
	    {"clock nan\n", "line 1: clock \"nan\" is not a decimal number"},
	    {"clock .5\n", "line 1: clock \".5\" is not a decimal number"},
	    {"clock 5.\n", "line 1: clock \"5.\" is not a decimal number"},
	    {"clock 1.2.3\n", "line 1: clock \"1.2.3\" is not a decimal number"},
	    {"clock 5#x\n", "line 1: clock \"5#x\" is not a decimal number"},
	    {"fps 0\n", "line 1: fps 0 is out of range (1 to 1000)"},
	    {"fps 1001\n", "line 1: fps 1001 is out of range (1 to 1000)"},
	    {"fps 3.5\n", "line 1: fps \"3.5\" is not a whole number"},
	    // Order.
	    {"5 a\n4 b\n", "line 2: frame 4 is before the previous key's frame 5"},
	    {"5 a\nend 4\n", "line 2: end frame 4 is before the last key's frame 5"},
	    {"0 a\nclock 5\n", "line 2: clock after a key line"},
	    {"0 a\nfps 5\n", "line 2: fps after a key line"},
	    {"clock 5\nclock 6\n", "line 2: clock given twice"},
	    {"fps 5\n# between\nfps 6\n", "line 3: fps given twice"},
	    {"end 5\n6 a\n", "line 2: text after end"},
	    {"end 5\nend 6\n", "line 2: text after end"},
	    {"end 5\n\n# fine\nclock 1\n", "line 4: text after end"},
	    // Bytes and sizes.
	    {std::string("1 a\n2 \0\n", 8), "line 2: NUL byte"},
	    {"# caf\xC3\xA9\n", "line 1: non-ASCII byte 0xC3"},
	    {"1 \x01\n", "line 1: control character 0x01"},
	    {"1 a\r\r\n", "line 1: control character 0x0D"},
	    {"1 a\rb\n", "line 1: control character 0x0D"},
	    {"1 \x7F\n", "line 1: control character 0x7F"},
	    {"#" + std::string(1000, 'x') + "\n", "line 1: line is longer than 1000 characters"},
	    {"0 a\r\n0 b\r\n0 c\r\n" + std::string(1001, ' '),
	     "line 4: line is longer than 1000 characters"},
	};
	return cases;
}

TEST(ScriptErrors, EachBadLineHasItsMessage) {
	for (const BadCase& c : BadScripts()) {
		SCOPED_TRACE(c.text);
		Script parsed;
		parsed.fps = 12;  // a refused script leaves the caller's copy alone
		std::string error;
		EXPECT_FALSE(I_ParseScript(c.text, &parsed, &error));
		EXPECT_EQ(error, c.message);
		// In several cases good lines come before the bad one, such as "5 a" before "4 b". The fps
		// and the empty key list show that nothing from them reaches the caller.
		EXPECT_EQ(parsed.fps, 12);
		EXPECT_TRUE(parsed.keys.empty());
	}
}

// The length limit counts the line's own characters, not its line end.
TEST(ScriptErrors, LongestLineIsAccepted) {
	// Three characters, 996 blanks and the # make exactly 1000, and the # at the end opens an
	// empty comment.
	const std::string line = "1 a" + std::string(996, ' ') + "#";
	ASSERT_EQ(line.size(), 1000u);
	Script parsed;
	std::string error;
	// The same line ends in CR LF, in LF and at the end of the text, and is accepted each time.
	EXPECT_TRUE(I_ParseScript(line + "\r\n" + line + "\n" + line, &parsed, &error)) << error;
	EXPECT_EQ(parsed.keys.size(), 3u);
}

// The limit is on key lines, not on lines: at exactly a million keys, comments and an end line may
// still follow.
TEST(ScriptErrors, KeyLinesAreLimitedToAMillion) {
	std::string text;
	text.reserve(4'000'010);
	for (int i = 0; i < 1'000'000; i++) text += "0 a\n";
	Script parsed;
	std::string error;
	ASSERT_TRUE(I_ParseScript(text, &parsed, &error)) << error;
	EXPECT_EQ(parsed.keys.size(), 1'000'000u);
	text += "# comments still fine\nend 0\n";
	ASSERT_TRUE(I_ParseScript(text, &parsed, &error)) << error;
	text.insert(text.size() - 28, "0 b\n");
	EXPECT_FALSE(I_ParseScript(text, &parsed, &error));
	EXPECT_EQ(error, "line 1000001: more than 1000000 key lines");
}

// Recordings name keys with I_KeyName and replays parse them: every key must
// come back as itself.
TEST(ScriptKeyNames, EveryKeyReadsBackAsItself) {
	// Code 0 is left out in both fields, since 0 there means that the other field holds the key.
	// That makes 255 character keys and 255 scan keys.
	std::vector<KeyCode> keys;
	for (int code = 1; code <= 255; code++) {
		keys.push_back({static_cast<uint8_t>(code), 0});
		keys.push_back({0, static_cast<uint8_t>(code)});
	}
	for (const KeyCode key : keys) {
		const std::string name = I_KeyName(key);
		SCOPED_TRACE(name);
		Script parsed;
		std::string error;
		ASSERT_TRUE(I_ParseScript("0 " + name + "\n", &parsed, &error)) << error;
		ASSERT_EQ(parsed.keys.size(), 1u);
		EXPECT_TRUE(parsed.keys[0].key == key) << int(key.ch) << "/" << int(key.scan);
	}
}

// The round trip above cannot check this, because char:13 would read back as Enter too. Keys
// without a name or a printable character fall back to char: or scan: with the decimal code.
TEST(ScriptKeyNames, NamesAreTheReadableOnes) {
	const struct {
		KeyCode key;
		const char* name;
	} cases[] = {
	    {{13, 0}, "Enter"},   {{27, 0}, "Esc"},     {{32, 0}, "Space"},  {{9, 0}, "Tab"},
	    {{8, 0}, "Backspace"}, {{0, 75}, "Left"},   {{0, 77}, "Right"},  {{0, 72}, "Up"},
	    {{0, 80}, "Down"},    {{'a', 0}, "a"},      {{'#', 0}, "#"},     {{'~', 0}, "~"},
	    {{127, 0}, "char:127"}, {{1, 0}, "char:1"}, {{200, 0}, "char:200"},
	    {{0, 59}, "scan:59"}, {{0, 255}, "scan:255"},
	};
	for (const auto& c : cases) EXPECT_EQ(I_KeyName(c.key), c.name);
}

class ScriptLoad : public ::testing::Test {
protected:
	// Binary mode keeps the line ends as given. The stream is a temporary that closes at the end
	// of its statement, so the file is complete before the path is returned.
	std::string Write(const std::string& name, const std::string& text) {
		const std::string path = dir_ + "/" + name;
		std::ofstream(path, std::ios::binary) << text;
		return path;
	}
	// GoogleTest builds a new fixture for each test, so each one starts with an empty script and
	// an empty error.
	std::string dir_ = TempDir("script_load");
	Script script_;
	std::string error_;
};

TEST_F(ScriptLoad, ReadsAFile) {
	const std::string path = Write("good", "fps 50\r\n3 Esc\r\nend 4\r\n");
	ASSERT_TRUE(I_LoadScript(path, &script_, &error_)) << error_;
	EXPECT_EQ(script_.fps, 50);
	ASSERT_EQ(script_.keys.size(), 1u);
	EXPECT_EQ(script_.keys[0].key.ch, 27);
	EXPECT_EQ(script_.end, 4);
}

// A parser message is passed on unchanged, so a caller that wants to name the file must add the
// path itself. Messages about opening or reading do contain the path.
TEST_F(ScriptLoad, ParserMessagesComeWithoutThePath) {
	const std::string path = Write("bad", "0 a\nfps 3\n");
	EXPECT_FALSE(I_LoadScript(path, &script_, &error_));
	EXPECT_EQ(error_, "line 2: fps after a key line");
}

// The reason after the path is the system's own text for the error.
TEST_F(ScriptLoad, MissingFileSaysWhy) {
	const std::string path = dir_ + "/absent";
	EXPECT_FALSE(I_LoadScript(path, &script_, &error_));
	EXPECT_EQ(error_, "cannot open " + path + ": No such file or directory");
}

// A directory is reported as unreadable, not as impossible to open, and the reason is again the
// system's text.
TEST_F(ScriptLoad, DirectoryIsRefused) {
	EXPECT_FALSE(I_LoadScript(dir_, &script_, &error_));
	EXPECT_EQ(error_, "cannot read " + dir_ + ": Is a directory");
}

// Unlike the settings file, a script may come from a device or a pipe.
TEST_F(ScriptLoad, ADeviceIsReadLikeAFile) {
	// Set beforehand to show that a successful load replaces the whole script. The empty text is a
	// valid script without any settings, so the old end must be gone.
	script_.end = 5;
	EXPECT_TRUE(I_LoadScript("/dev/null", &script_, &error_)) << error_;
	EXPECT_TRUE(script_ == Script{});
}

// A sparse file costs no disk, and the size is refused before any reading.
TEST_F(ScriptLoad, FileOverSixtyFourMebibytesIsRefused) {
	const std::string path = Write("huge", "");
	// 64 MiB is 67108864 bytes; one byte more is the smallest size that must be refused.
	std::filesystem::resize_file(path, (64u << 20) + 1);
	EXPECT_FALSE(I_LoadScript(path, &script_, &error_));
	EXPECT_EQ(error_, "cannot read " + path + ": larger than 64 MiB");
	// Without a newline the whole file is one line. The message names its length and not a NUL
	// byte, so the parser must check the length of a line before its bytes.
	std::filesystem::resize_file(path, 64u << 20);  // all NULs: in size, but refused by the parser
	EXPECT_FALSE(I_LoadScript(path, &script_, &error_));
	EXPECT_EQ(error_, "line 1: line is longer than 1000 characters");
}

}  // namespace
