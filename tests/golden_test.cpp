// Golden recordings: long games on each of the six sizes, with rows cleared,
// flashes, wobble and scroll, and a top-out. The picture and the palette at
// a few frames of each must stay exactly as recorded here. A deliberate
// change of behaviour regenerates the digests in the same commit:
//   BRAXOMEL_UPDATE_GOLDEN=1 ./braxomel_tests --gtest_filter='Golden*'
// A change that moves the game against the recorded keys plays the games
// again: for size N, `braxomel_golden_bot N 4100N.5 60 bot.txt`, then
// `braxomel --headless --script bot.txt --record sizeN.txt`, so that each
// recording ends at the frame where its game ended.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "i_digest.h"
#include "test_support.h"

namespace {

const std::string kGoldenDir = std::string(BRAXOMEL_SOURCE_DIR) + "/tests/golden";
const std::string kDigestFile = kGoldenDir + "/digests.txt";

// The program's picture digest of a shot, over its PNG palette's colours as
// they are (8 bits a component): the golden digests were taken so.
std::string Digest(const PngPicture& picture) {
	if (picture.pixels.size() != size_t{kScreenW} * kScreenH || picture.palette.size() != 3 * 256)
		return "not a whole screen of 256 colours";
	DacEntry colours[256];
	for (int i = 0; i < 256; i++)
		colours[i] = {picture.palette[3 * i], picture.palette[3 * i + 1], picture.palette[3 * i + 2]};
	return I_DigestText(I_PictureDigest(picture.pixels.data(), colours));
}

struct Expected {
	int64_t frame;
	std::string digest;
};

std::map<std::string, std::vector<Expected>> ReadDigests() {
	std::map<std::string, std::vector<Expected>> digests;
	std::ifstream in(kDigestFile);
	std::string name, digest;
	int64_t frame = 0;
	while (in >> name >> frame >> digest) digests[name].push_back({frame, digest});
	return digests;
}

int64_t EndFrame(const std::string& recording) {
	std::ifstream in(recording);
	std::string line;
	int64_t end = -1;
	while (std::getline(in, line))
		if (line.rfind("end ", 0) == 0) end = std::stoll(line.substr(4));
	return end;
}

// Frames worth keeping: the start of play, every 400 frames, the fade, the
// "GAME OVER" wait and the last frame.
std::vector<int64_t> DefaultFrames(int64_t end) {
	std::vector<int64_t> frames{101};
	for (int64_t f = 400; f < end - 200; f += 400) frames.push_back(f);
	for (const int64_t f : {end - 130, end - 40, end - 1}) frames.push_back(f);
	return frames;
}

// Replays a recording headless; the digest of each shot, by frame.
std::map<int64_t, std::string> Replay(const std::string& recording, const std::vector<int64_t>& frames,
                                      int* status) {
	const std::string dir = TempDir("golden");
	std::vector<std::string> args{"--headless", "--script", recording};
	for (const int64_t f : frames)
		args.insert(args.end(), {"--shot", std::to_string(f) + ":" + dir + "/" + std::to_string(f) + ".png"});
	std::string err;
	*status = RunProgram(args, &err);
	std::map<int64_t, std::string> digests;
	for (const int64_t f : frames) {
		PngPicture picture;
		digests[f] = ReadPng(dir + "/" + std::to_string(f) + ".png", &picture) ? Digest(picture) : "missing";
	}
	return digests;
}

const char* const kRecordings[] = {"size0.txt", "size1.txt", "size2.txt",
                                   "size3.txt", "size4.txt", "size5.txt"};

}  // namespace

// A bot whose stack reaches the top before its pieces run out still ends,
// with a recording whose replay ends the game at "GAME OVER" by itself.
TEST(GoldenBot, EndsWhenItsGameTopsOutEarly) {
	const std::string dir = TempDir("golden_bot");
	const std::string recording = dir + "/early.txt", replayed = dir + "/replayed.txt";
	std::string out, err;
	ASSERT_EQ(RunCommand({BRAXOMEL_GOLDEN_BOT, "1", "41001.5", "1000", recording}, &err, &out), 0) << err;
	EXPECT_NE(out.find("topped out early"), std::string::npos) << out;
	ASSERT_EQ(RunProgram({"--headless", "--script", recording, "--record", replayed}, &err), 0) << err;
	EXPECT_LT(EndFrame(replayed), EndFrame(recording)) << "the replay ran to the script's end, not to a game over";
	EXPECT_GT(EndFrame(replayed), 10000);
}

TEST(Golden, RecordingsReplayToTheSamePictures) {
	if (std::getenv("BRAXOMEL_UPDATE_GOLDEN")) {
		std::ofstream out(kDigestFile);
		for (const char* name : kRecordings) {
			const std::string path = kGoldenDir + "/" + name;
			int status = 0;
			for (const auto& [frame, digest] : Replay(path, DefaultFrames(EndFrame(path)), &status))
				out << name << " " << frame << " " << digest << "\n";
			EXPECT_EQ(status, 0) << name;
		}
		GTEST_SKIP() << "digests written to " << kDigestFile;
	}
	const auto expected = ReadDigests();
	ASSERT_EQ(expected.size(), std::size(kRecordings)) << "no digests for some recordings";
	for (const char* name : kRecordings) {
		const std::vector<Expected>& want = expected.at(name);
		std::vector<int64_t> frames;
		for (const Expected& e : want) frames.push_back(e.frame);
		int status = -1;
		const auto got = Replay(kGoldenDir + "/" + name, frames, &status);
		EXPECT_EQ(status, 0) << name << " did not end as recorded";
		for (const Expected& e : want)
			EXPECT_EQ(got.at(e.frame), e.digest) << name << " at frame " << e.frame;
	}
}
