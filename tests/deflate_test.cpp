// Our own DEFLATE: what either effort writes, zlib reads back byte for
// byte, whatever the text (and the long texts' lighter work past the first
// MiB too).
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "i_deflate.h"
#include "test_support.h"

namespace {

// Bytes no text has: every value, in an order no run repeats.
std::string Noise(size_t size, uint32_t seed = 12345) {
	std::string bytes(size, '\0');
	for (char& c : bytes) c = static_cast<char>((seed = seed * 1103515245 + 12345) >> 23);
	return bytes;
}

// zlib's inflate of the raw stream; false when it is not one whole stream.
bool ZlibInflate(const std::string& deflated, size_t size, std::string* out) {
	z_stream stream{};
	inflateInit2(&stream, -15);
	out->assign(size + 1, '\0');
	stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data()));
	stream.avail_in = static_cast<uInt>(deflated.size());
	stream.next_out = reinterpret_cast<Bytef*>(out->data());
	stream.avail_out = static_cast<uInt>(out->size());
	const int result = inflate(&stream, Z_FINISH);
	out->resize(stream.total_out);
	const bool whole = result == Z_STREAM_END && stream.avail_in == 0;
	inflateEnd(&stream);
	return whole;
}

// A long recording: the longest golden game's lines, their frames shifted
// on and on.
std::string LongRecording(size_t size) {
	const std::string golden = ReadFileText(GoldenPath("size4.txt"));
	std::string text;
	for (int round = 0; text.size() < size; round++)
		for (size_t at = 0, end; (end = golden.find('\n', at)) != std::string::npos; at = end + 1)
			text += std::to_string(round) + golden.substr(at, end + 1 - at);
	return text;
}

TEST(Deflate, ZlibReadsBackWhatEitherEffortWrites) {
	std::string allBytes;
	for (int round = 0; round < 3; round++)
		for (int c = 0; c < 256; c++) allBytes.push_back(static_cast<char>(c));
	std::string rows;  // a picture's rows, each a filter byte and runs of five
	for (int y = 0; y < 1200; y++) {
		rows.push_back('\0');
		for (int x = 0; x < 1600; x++) rows.push_back(static_cast<char>((x / 5 * 7 + y / 6 * 13) & 0xFF));
	}
	std::string repeated;
	for (int i = 0; i < 300000; i++) repeated += "0 Enter\n";  // every match 258 long
	// Past the first MiB, where the smallest effort works lighter: a change
	// of text there too.
	const std::string mixed = LongRecording(1600000) + Noise(300000) + LongRecording(200000);
	const std::string cases[] = {
	    "", "a", "0 Enter\n", allBytes, Noise(100000), rows, repeated, std::string(70000, '\0'),
	    ReadFileText(GoldenPath("size4.txt")), mixed,
	};
	for (const DeflateEffort effort : {DeflateEffort::kSmallest, DeflateEffort::kQuick})
		for (const std::string& text : cases) {
			const std::string deflated = I_Deflate(text, effort);
			std::string back;
			ASSERT_TRUE(ZlibInflate(deflated, text.size(), &back)) << text.size() << " bytes";
			EXPECT_TRUE(back == text) << text.size() << " bytes came back as " << back.size();
			EXPECT_EQ(I_Deflate(text, effort), deflated) << "the same bytes every time";
		}
}

// Past the first MiB the work is lighter, not the result much larger: the
// golden game's text costs as much there as before.
TEST(Deflate, ALongRecordingStaysSmall) {
	const std::string text = LongRecording(3 << 20);
	const size_t first = I_Deflate(text.substr(0, 1 << 20), DeflateEffort::kSmallest).size();
	const size_t whole = I_Deflate(text, DeflateEffort::kSmallest).size();
	EXPECT_LE(whole * 100, first * 3 * 102) << "a MiB alone " << first << " bytes, three " << whole;
}

}  // namespace
