// Links that play: the codec (base64url, our own DEFLATE both ways, with
// the limit), every kind of bad link with its message, the same whatever is
// wrong inside the data, and the program playing a link and making one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "i_deflate.h"
#include "i_link.h"
#include "test_support.h"

namespace {

const std::string kGolden = GoldenPath("");

std::string Write(const std::string& path, const std::string& text) {
	std::ofstream(path, std::ios::binary) << text;
	return path;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Bytes no text has: every value, in an order no run repeats.
std::string Noise(size_t size) {
	std::string bytes(size, '\0');
	uint32_t state = 12345;
	for (char& c : bytes) c = static_cast<char>((state = state * 1103515245 + 12345) >> 23);
	return bytes;
}

TEST(LinkCodec, Base64UrlIsRfc4648sWithoutPadding) {
	const std::pair<std::string, std::string> cases[] = {
	    {"", ""}, {"f", "Zg"}, {"fo", "Zm8"}, {"foo", "Zm9v"}, {"foob", "Zm9vYg"}, {"fooba", "Zm9vYmE"},
	    {"\xfb\xff", "-_8"},  // where the standard alphabet has + and /
	};
	for (const auto& [bytes, text] : cases) {
		EXPECT_EQ(I_Base64Url(bytes), text);
		std::string back, why;
		EXPECT_TRUE(I_FromBase64Url(text, &back, &why)) << why;
		EXPECT_EQ(back, bytes);
	}
}

// Each text comes back byte for byte; the encoder's blocks, its longest
// matches and its codes for bytes that are not text all read with zlib.
TEST(LinkCodec, EveryTextComesBackWhole) {
	std::string allBytes;
	for (int round = 0; round < 3; round++)
		for (int c = 0; c < 256; c++) allBytes.push_back(static_cast<char>(c));
	std::string repeated;
	for (int i = 0; i < 300000; i++) repeated += "0 Enter\n";  // 2.4 MB: many blocks, every match 258 long
	const std::string cases[] = {
	    "", "a", "0 Enter\n", allBytes, Noise(100000), repeated, std::string(70000, '\0'),
	    ReadFileText(kGolden + "size4.txt"),
	};
	for (const std::string& text : cases) {
		const std::string link = I_MakeLink("https://example.org/braxomel/", text);
		ASSERT_EQ(link.rfind("https://example.org/braxomel/#r=", 0), 0u);
		EXPECT_EQ(link.find_first_not_of(
		              "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_", 32),
		          std::string::npos);
		std::string back, why;
		ASSERT_TRUE(I_ReadLink(link, &back, &why)) << why << " (" << text.size() << " bytes)";
		EXPECT_TRUE(back == text) << text.size() << " bytes came back as " << back.size();
	}
}

// A recording's lines differ in a digit, so a greedy encoder takes far
// matches where near ones cost half: the links take the cheapest parse.
TEST(LinkCodec, TheLongestGoldenGameIsAShortLink) {
	const std::string text = ReadFileText(kGolden + "size4.txt");
	const std::string link = I_MakeLink(kDefaultLinkBase, text);
	EXPECT_LE(link.size(), 16384u);
	EXPECT_LE(I_Deflate(text, DeflateEffort::kSmallest).size() * 100, ZlibDeflate(text, 9).size() * 65)
	    << "no better than zlib's own parse";
}

// Ten minutes at 35 frames a second, made of the longest golden game's
// play over and over: a key at three frames in four, about what the
// golden bot presses, and more than a player does.
TEST(LinkCodec, TenMinutesOfPlay) {
	const std::string golden = ReadFileText(kGolden + "size4.txt");
	std::vector<std::pair<int64_t, std::string>> play;
	std::istringstream lines(golden);
	for (std::string line; std::getline(lines, line);)
		if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0])) && std::stoll(line) > 100)
			play.emplace_back(std::stoll(line), line.substr(line.find(' ')));
	const int64_t span = play.back().first - play.front().first + 1;
	std::string text = "clock 41004.5\nfps 35\n0 Enter\n";
	size_t keys = 0;
	for (int64_t shift = 0; play.front().first + shift < 21000; shift += span)
		for (const auto& [frame, key] : play)
			if (frame + shift < 21000) {
				text += std::to_string(frame + shift) + key + "\n";
				keys++;
			}
	text += "end 21000\n";
	const std::string link = I_MakeLink(kDefaultLinkBase, text);
	RecordProperty("keys", static_cast<int>(keys));
	RecordProperty("link_bytes", static_cast<int>(link.size()));
	EXPECT_GT(keys, 15000u);
	EXPECT_LE(link.size(), 32768u) << keys << " keys";
	EXPECT_LE(I_Deflate(text, DeflateEffort::kSmallest).size() * 100, ZlibDeflate(text, 9).size() * 55)
	    << "no better than zlib's own parse";
}

TEST(LinkCodec, BadLinksSayWhatIsWrong) {
	const std::string good = I_MakeLink("http://x/", ReadFileText(kGolden + "size0.txt"));
	std::string past(size_t{16} << 20, '#');
	const struct {
		std::string link, why;
	} cases[] = {
	    {"http://x/", "it holds no recording after #r="},
	    {"http://x/#r=", "it holds no recording after #r="},
	    {good.substr(0, good.size() - 1), "it is cut short"},
	    {good.substr(0, good.size() / 2), "it is cut short"},
	    {good.substr(0, good.size() - 2), "it is cut short"},
	    {"#r=Zm9v!", "\"!\" at character 5 after #r= is not base64url"},
	    {"#r=Zm9v==", "\"=\" at character 5 after #r= is not base64url"},
	    {"#r=Zm 9v", "\" \" at character 3 after #r= is not base64url"},
	    {"#r=Zm9\xc3\xa9", "a byte 195 at character 4 after #r= is not base64url"},
	    {"#r=" + I_Base64Url("\xff\xff"), "its recording is not DEFLATE data"},       // a block of the fourth type
	    {"#r=" + I_Base64Url(std::string("\x01\x01\x00\x00\x00", 5)), "its recording is not DEFLATE data"},  // a stored length's check
	    {"#r=" + I_Base64Url("\x03\x02"), "its recording is not DEFLATE data"},        // a match before any byte
	    {"#r=" + I_Base64Url(I_Deflate("0 Enter\n", DeflateEffort::kSmallest) + "more"), "it goes on past the end of its recording's DEFLATE data"},
	    {"#r=" + I_Base64Url(I_Deflate(past + "#", DeflateEffort::kSmallest)), "its recording inflates past 16 MiB"},
	};
	for (const auto& c : cases) {
		std::string text, why;
		EXPECT_FALSE(I_ReadLink(c.link, &text, &why)) << c.why;
		EXPECT_EQ(why, c.why) << c.link.substr(0, 80);
	}
	// Exactly as much as a link may hold still plays.
	std::string text, why;
	EXPECT_TRUE(I_ReadLink("#r=" + I_Base64Url(I_Deflate(past, DeflateEffort::kSmallest)), &text, &why)) << why;
	EXPECT_EQ(text.size(), past.size());
	// Wherever a link is cut, it says so.
	const std::string small = I_MakeLink("", "clock 1\nfps 35\n0 Enter\nend 9\n");
	for (size_t cut = 4; cut < small.size(); cut++) {
		EXPECT_FALSE(I_ReadLink(small.substr(0, cut), &text, &why));
		EXPECT_EQ(why, "it is cut short") << "cut after " << cut;
	}
}

TEST(LinkBase, HttpAddressesWithoutAFragment) {
	std::string why;
	// A scheme's case means nothing.
	for (const char* base : {"http://127.0.0.1:8035/", "https://example.org/games/braxomel/?fast=1", "https://x",
	                         "HTTP://x/", "Https://me@x:8035?a", "http://[::1]:8035/"})
		EXPECT_TRUE(I_CheckLinkBase(base, &why)) << base << ": " << why;
	const std::pair<const char*, const char*> refused[] = {
	    {"example.org/", "\"example.org/\" is not an http:// or https:// address"},
	    {"file:///home/me/braxomel/index.html", "is not an http:// or https:// address"},
	    {"httpx://x/", "is not an http:// or https:// address"},
	    // An address with no host opens nothing.
	    {"http://", "\"http://\" names no host"},
	    {"HTTPS:///x", "names no host"},
	    {"http://?x", "names no host"},
	    {"http://me@:80/", "names no host"},
	    {"http://x:port/", "names no host (or a port that is not a number)"},
	    {"https://x/#top", "has a fragment (#) of its own"},
	    {"https://x/a page", "holds a blank"},
	};
	for (const auto& [base, message] : refused) {
		EXPECT_FALSE(I_CheckLinkBase(base, &why)) << base;
		EXPECT_TRUE(Contains(why, message)) << why;
	}
}

// The program plays a link to the same pictures as the script it holds, and
// makes the link itself.
TEST(LinkProgram, ALinkPlaysAsItsScriptDoes) {
	const std::string dir = TempDir("link_plays");
	for (const std::string name : {"size4.txt", "size1.txt"}) {
		std::string link;
		ASSERT_EQ(RunProgram({"--link", kGolden + name}, nullptr, &link), kExitDone);
		ASSERT_EQ(link.back(), '\n');
		link.pop_back();
		EXPECT_EQ(link, I_MakeLink(kDefaultLinkBase, ReadFileText(kGolden + name)));
		// The part before #r= is ignored: no network, no page.
		const std::string elsewhere = "https://nowhere.invalid/x" + link.substr(link.find("#r="));
		const std::string fromFile = dir + "/file.digests", fromLink = dir + "/link.digests";
		EXPECT_EQ(RunProgram({"--headless", "--script", kGolden + name, "--frame-digests", fromFile}), kExitDone);
		EXPECT_EQ(RunProgram({"--headless", "--script", elsewhere, "--frame-digests", fromLink}), kExitDone);
		EXPECT_GT(ReadFileText(fromFile).size(), 1000u);
		EXPECT_EQ(ReadFileText(fromLink), ReadFileText(fromFile)) << name;
	}
}

TEST(LinkProgram, TheLinkBaseComesFromTheOptionOrTheSetting) {
	const std::string dir = TempDir("link_base");
	const std::string script = Write(dir + "/game.txt", "clock 5\nfps 35\n0 Enter\nend 40\n");
	const std::string fragment = I_LinkFragment(ReadFileText(script));
	const std::string config = Write(dir + "/b.conf", "link_base = https://example.org/play/\n");
	const std::string badConfig = Write(dir + "/bad.conf", "link_base = example.org\n");
	const struct {
		std::vector<std::string> args;
		std::string base;
	} cases[] = {
	    {{}, kDefaultLinkBase},
	    {{"--link-base", "https://a.example/"}, "https://a.example/"},
	    {{"--config", config}, "https://example.org/play/"},
	    {{"--config", config, "--link-base=http://b.example/x"}, "http://b.example/x"},
	    {{"--config", badConfig}, kDefaultLinkBase},  // a bad setting warns, and the default serves
	};
	for (const auto& c : cases) {
		std::vector<std::string> args = c.args;
		args.insert(args.end(), {"--link", script});
		std::string out, err;
		EXPECT_EQ(RunProgram(args, &err, &out), kExitDone) << err;
		EXPECT_EQ(out, c.base + fragment + "\n");
	}
	std::string err;
	RunProgram({"--config", badConfig, "--link", script}, &err);
	EXPECT_TRUE(Contains(err, "link_base \"example.org\" is not an http:// or https:// address")) << err;
}

TEST(LinkProgram, WhatCannotBeALinkOrPlayAsOne) {
	const std::string dir = TempDir("link_bad");
	const std::string notScript = Write(dir + "/notes.txt", "clock 99999\n");
	const std::string big = Write(dir + "/big.txt", std::string((size_t{16} << 20) + 1, '#'));
	const std::string goodLink = I_MakeLink("http://x/", "clock 1\nfps 35\n0 Enter\nend 50\n");
	const std::string record = dir + "/rec.txt", digests = dir + "/d.txt";
	const struct {
		std::vector<std::string> args;
		std::string message;
	} cases[] = {
	    {{"--link", notScript}, notScript + ": line 1: clock 99999 is out of range"},
	    {{"--link", dir + "/none.txt"}, "cannot open " + dir + "/none.txt: No such file or directory"},
	    {{"--link", big}, "cannot read " + big + ": larger than 16 MiB"},
	    {{"--link-base", "ftp://x/", "--link", notScript}, "bad value for --link-base: \"ftp://x/\" is not an http"},
	    {{"--script", goodLink.substr(0, goodLink.size() - 3)}, "bad link: it is cut short"},
	    {{"--script", "http://x/#r=%41"}, "bad link: \"%\" at character 1 after #r= is not base64url"},
	    {{"--script", "#r=" + I_Base64Url("\x07")}, "bad link: its recording is not DEFLATE data"},
	    {{"--script", I_MakeLink("http://x/", "clock 1\n5 Jump\n")}, "the link's recording: line 2: unknown key \"Jump\""},
	};
	for (const auto& c : cases) {
		std::vector<std::string> args = {"--headless", "--record", record, "--frame-digests", digests};
		args.insert(args.end(), c.args.begin(), c.args.end());
		std::string err, out;
		EXPECT_EQ(RunProgram(args, &err, &out), kExitUsage) << err;
		EXPECT_TRUE(Contains(err, "braxomel: " + c.message)) << err;
		EXPECT_EQ(out, "");
		// Nothing ran: no recording begun, no digest written.
		EXPECT_FALSE(std::filesystem::exists(record)) << c.message;
		EXPECT_FALSE(std::filesystem::exists(digests)) << c.message;
	}
	// The writer's reason when the link cannot be written out.
	std::string err;
	EXPECT_EQ(RunCommand({"sh", "-c", "\"$0\" --link \"$1\" >/dev/full", BRAXOMEL_BINARY, kGolden + "size0.txt"}, &err), 1);
	EXPECT_TRUE(Contains(err, "cannot write the link to standard output: No space left on device")) << err;
}

}  // namespace
