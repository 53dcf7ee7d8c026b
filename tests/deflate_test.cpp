// Our own DEFLATE: what either effort writes, zlib reads back byte for
// byte, whatever the text (and the long texts' lighter work past the first
// MiB too); and our inflater reads what zlib writes, finding each fault
// where zlib finds it, the same kind of fault, on streams spoilt at random.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "i_deflate.h"
#include "i_inflate.h"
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

// zlib's inflate, sorted as ours sorts its faults (the program's own
// reading, before it had one of its own).
Inflated ZlibSorts(const std::string& deflated, size_t limit, std::string* out) {
	z_stream stream{};
	inflateInit2(&stream, -15);
	stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data()));
	stream.avail_in = static_cast<uInt>(deflated.size());
	out->clear();
	int result = Z_OK;
	while (result == Z_OK) {
		char chunk[4096];
		stream.next_out = reinterpret_cast<Bytef*>(chunk);
		stream.avail_out = sizeof chunk;
		result = inflate(&stream, Z_NO_FLUSH);
		const size_t got = sizeof chunk - stream.avail_out;
		if (out->size() + got > limit) result = Z_MEM_ERROR;
		else out->append(chunk, got);
	}
	const bool rest = stream.avail_in > 0;
	inflateEnd(&stream);
	switch (result) {
	case Z_STREAM_END: return rest ? Inflated::kGoesOn : Inflated::kWhole;
	case Z_BUF_ERROR: return Inflated::kCutShort;
	case Z_MEM_ERROR: return Inflated::kTooLarge;
	default: return Inflated::kNotDeflate;
	}
}

// A stream made by hand, bit by bit, least significant first.
class Stream {
public:
	Stream& Put(uint32_t value, int count) {
		for (int i = 0; i < count; i++, filled_++) {
			if (filled_ % 8 == 0) bytes_.push_back('\0');
			bytes_.back() = static_cast<char>(bytes_.back() | ((value >> i) & 1) << (filled_ % 8));
		}
		return *this;
	}
	// A Huffman code, most significant bit first.
	Stream& Code(uint32_t code, int length) {
		for (int i = length - 1; i >= 0; i--) Put(code >> i, 1);
		return *this;
	}
	std::string bytes() const { return bytes_; }

private:
	std::string bytes_;
	int filled_ = 0;
};

// A dynamic block's header up to its code-length code's own lengths.
Stream DynamicHeader(int litLen, int distances, const std::vector<int>& codeLengthLengths) {
	Stream s;
	s.Put(1, 1).Put(2, 2).Put(static_cast<uint32_t>(litLen - 257), 5).Put(static_cast<uint32_t>(distances - 1), 5);
	s.Put(static_cast<uint32_t>(codeLengthLengths.size() - 4), 4);
	for (const int length : codeLengthLengths) s.Put(static_cast<uint32_t>(length), 3);
	return s;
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

// Every effort of zlib's and ours, on texts of every kind, reads back
// whole; then each stream spoilt (a bit flipped, bytes changed, cut, or
// more after it) reads as zlib reads it: the same kind of fault, or the
// same bytes.
TEST(Inflate, ReadsAsZlibDoesWhateverTheStream) {
	std::string allBytes;
	for (int c = 0; c < 256; c++) allBytes.push_back(static_cast<char>(c));
	const std::string texts[] = {"", "a", "0 Enter\n", allBytes + allBytes, Noise(3000), std::string(5000, 'x'),
	                             ReadFileText(GoldenPath("size0.txt"))};
	std::vector<std::string> streams;
	for (const std::string& text : texts) {
		for (const int level : {0, 1, 6, 9})
			for (const int strategy : {Z_DEFAULT_STRATEGY, Z_FIXED, Z_HUFFMAN_ONLY, Z_RLE})
				streams.push_back(ZlibDeflate(text, level, strategy));
		for (const DeflateEffort effort : {DeflateEffort::kSmallest, DeflateEffort::kQuick})
			streams.push_back(I_Deflate(text, effort));
	}
	uint32_t seed = 2024;
	const auto next = [&seed](uint32_t below) { return ((seed = seed * 1103515245 + 12345) >> 8 & 0xFFFFFF) % below; };
	int spoilt = 0;
	for (const std::string& stream : streams) {
		std::string ours, zlibs;
		ASSERT_EQ(I_Inflate(stream, 1 << 20, &ours), Inflated::kWhole) << "stream " << &stream - streams.data();
		ASSERT_EQ(ZlibSorts(stream, 1 << 20, &zlibs), Inflated::kWhole);
		EXPECT_TRUE(ours == zlibs);
		for (int round = 0; round < 60; round++) {
			std::string changed = stream;
			const uint32_t how = next(4);
			if (how == 0 && !changed.empty()) changed[next(static_cast<uint32_t>(changed.size()))] ^= static_cast<char>(1 << next(8));
			if (how == 1 && !changed.empty())
				for (int i = 0; i < 3; i++) changed[next(static_cast<uint32_t>(changed.size()))] = static_cast<char>(next(256));
			if (how == 2) changed.resize(next(static_cast<uint32_t>(changed.size()) + 1));
			if (how == 3) changed += std::string(1 + next(3), static_cast<char>(next(256)));
			const Inflated want = ZlibSorts(changed, 1 << 20, &zlibs);
			const Inflated got = I_Inflate(changed, 1 << 20, &ours);
			ASSERT_EQ(static_cast<int>(got), static_cast<int>(want)) << "stream " << &stream - streams.data() << ", round " << round;
			if (want == Inflated::kWhole) {
				EXPECT_TRUE(ours == zlibs);
			}
			spoilt += want != Inflated::kWhole;
		}
	}
	EXPECT_GT(spoilt, 1000) << "too few spoilt streams to tell";
}

// The faults one by one, on streams made by hand, with what is right beside
// each: what a stream may not hold, and what it may.
TEST(Inflate, EachFaultIsToldApart) {
	const std::vector<int> fives(19, 5);  // 19 codes of 5 bits
	const std::string noRoom = std::string(1, '\x01') + std::string("\x05\x00\xfa\xff", 4) + "hello";
	const struct {
		const char* what;
		std::string stream;
		Inflated result;
		std::string text;
	} cases[] = {
	    {"a stored block", noRoom, Inflated::kWhole, "hello"},
	    {"a stored block whose length's check is wrong", std::string("\x01\x05\x00\xfb\xff", 5) + "hello",
	     Inflated::kNotDeflate, ""},
	    {"a stored block cut short", noRoom.substr(0, 8), Inflated::kCutShort, ""},
	    {"a block of the fourth type", Stream().Put(1, 1).Put(3, 2).bytes(), Inflated::kNotDeflate, ""},
	    {"fixed codes: a, then the end", Stream().Put(1, 1).Put(1, 2).Code(0x30 + 'a', 8).Code(0, 7).bytes(),
	     Inflated::kWhole, "a"},
	    {"a match before anything was made", Stream().Put(1, 1).Put(1, 2).Code(1, 7).Code(0, 5).bytes(),
	     Inflated::kNotDeflate, ""},
	    {"a match one byte too far back",
	     Stream().Put(1, 1).Put(1, 2).Code(0x30 + 'a', 8).Code(1, 7).Code(1, 5).Code(0, 7).bytes(), Inflated::kNotDeflate, ""},
	    {"a match of the byte before, overlapping what it makes",
	     Stream().Put(1, 1).Put(1, 2).Code(0x30 + 'a', 8).Code(1, 7).Code(0, 5).Code(0, 7).bytes(), Inflated::kWhole, "aaaa"},
	    {"the fixed code's distance 30", Stream().Put(1, 1).Put(1, 2).Code(0x30 + 'a', 8).Code(1, 7).Code(30, 5).bytes(),
	     Inflated::kNotDeflate, ""},
	    {"the fixed code's length 286", Stream().Put(1, 1).Put(1, 2).Code(0xC6, 8).bytes(), Inflated::kNotDeflate, ""},
	    {"287 codes of lengths and literals", DynamicHeader(287, 1, {1, 1, 0, 0}).Code(1, 1).Put(7, 3).bytes(),
	     Inflated::kNotDeflate, ""},
	    {"31 distance codes", DynamicHeader(257, 31, {1, 1, 0, 0}).Code(1, 1).Put(7, 3).bytes(), Inflated::kNotDeflate, ""},
	    {"a code-length code that lacks codes", DynamicHeader(257, 1, fives).bytes(), Inflated::kNotDeflate, ""},
	    // The code-length code's own lengths in their order (16, 17, 18, 0,
	    // 8, ..., 1): 16 and 17 of a bit each, codes 0 and 1; or 18 and 1,
	    // codes 1 and 0. 16 repeats the length before; 18 gives 11 zeros and
	    // as many more as its 7 bits say.
	    {"a repeat with no length before it", DynamicHeader(257, 1, {1, 1, 0, 0}).Code(0, 1).Put(0, 2).bytes(),
	     Inflated::kNotDeflate, ""},
	    {"zeros past the codes' lengths",
	     DynamicHeader(257, 1, {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1})
	         .Code(1, 1).Put(127, 7).Code(1, 1).Put(127, 7).bytes(),
	     Inflated::kNotDeflate, ""},
	    {"no code for the end of a block",
	     DynamicHeader(257, 1, {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1})
	         .Code(1, 1).Put(127, 7).Code(1, 1).Put(109, 7).bytes(),
	     Inflated::kNotDeflate, ""},
	    // 18 of a bit (code 0), 0 and 1 of two (codes 2 and 3): the end of a
	    // block the only code of a bit, and no distance codes at all.
	    {"a code of the end of a block alone, and no distances",
	     DynamicHeader(257, 1, {0, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2})
	         .Code(0, 1).Put(127, 7).Code(0, 1).Put(107, 7).Code(3, 2).Code(2, 2).Code(0, 1).bytes(),
	     Inflated::kWhole, ""},
	    {"the code that code lacks",
	     DynamicHeader(257, 1, {0, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2})
	         .Code(0, 1).Put(127, 7).Code(0, 1).Put(107, 7).Code(3, 2).Code(2, 2).Code(1, 1).bytes(),
	     Inflated::kNotDeflate, ""},
	    {"a whole stream, then a byte", Stream().Put(1, 1).Put(1, 2).Code(0, 7).bytes() + "x", Inflated::kGoesOn, ""},
	    {"nothing at all", "", Inflated::kCutShort, ""},
	    {"a block that is not the last, and no more", Stream().Put(0, 1).Put(1, 2).Code(0, 7).bytes(), Inflated::kCutShort,
	     ""},
	};
	for (const auto& c : cases) {
		std::string out, zlibs;
		EXPECT_EQ(static_cast<int>(I_Inflate(c.stream, 100, &out)), static_cast<int>(c.result)) << c.what;
		if (c.result == Inflated::kWhole) {
			EXPECT_EQ(out, c.text) << c.what;
		}
		EXPECT_EQ(static_cast<int>(ZlibSorts(c.stream, 100, &zlibs)), static_cast<int>(c.result)) << c.what << " (zlib)";
	}
}

// A stream that makes more than the limit is stopped where it reaches it,
// however small it is: a few kilobytes for 64 MiB.
TEST(Inflate, StopsAtTheLimit) {
	const size_t limit = size_t{16} << 20;
	const std::string bomb = ZlibDeflate(std::string(size_t{64} << 20, '\0'), 9, Z_DEFAULT_STRATEGY);
	ASSERT_LT(bomb.size(), 100000u);
	std::string out;
	EXPECT_EQ(I_Inflate(bomb, limit, &out), Inflated::kTooLarge);
	EXPECT_LE(out.size(), limit);
	const std::string exact = ZlibDeflate(std::string(limit, '#'), 9, Z_DEFAULT_STRATEGY);
	EXPECT_EQ(I_Inflate(exact, limit, &out), Inflated::kWhole);
	EXPECT_EQ(out.size(), limit);
	EXPECT_EQ(I_Inflate(exact, limit - 1, &out), Inflated::kTooLarge);
}

}  // namespace
