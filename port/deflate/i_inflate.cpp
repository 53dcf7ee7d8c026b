// A stream's blocks read one after the other: stored, fixed codes or codes
// of their own, each Huffman code read a bit at a time by its canonical
// form (RFC 1951, 3.2.2), so that a stream that ends early is seen to end
// at the very bit it runs out. The faults are the ones zlib finds, sorted
// the same way.
#include "i_inflate.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "i_deflate_format.h"

namespace {

constexpr int kMaxBits = 15;

class Bits {
public:
	explicit Bits(std::string_view data) : data_(data) {}

	// The next count bits, or false when the data has run out.
	bool Take(int count, uint32_t* value) {
		while (filled_ < count) {
			if (at_ == data_.size()) return false;
			buffer_ |= static_cast<uint64_t>(static_cast<uint8_t>(data_[at_++])) << filled_;
			filled_ += 8;
		}
		*value = static_cast<uint32_t>(buffer_ & ((uint64_t{1} << count) - 1));
		buffer_ >>= count;
		filled_ -= count;
		return true;
	}
	// A stored block starts at a byte.
	void ToByte() {
		buffer_ >>= filled_ % 8;
		filled_ -= filled_ % 8;
	}
	// Whether whole bytes are left once the stream has ended.
	bool AnyLeft() const { return at_ < data_.size() || filled_ >= 8; }

private:
	std::string_view data_;
	size_t at_ = 0;
	uint64_t buffer_ = 0;
	int filled_ = 0;
};

// A canonical code by how many symbols each length has, and the symbols
// in the code's order.
struct Code {
	std::array<uint16_t, kMaxBits + 1> perLength{};
	std::vector<uint16_t> symbols;
	int longest = 0;
};

// False when the lengths are more than a code can be, or less: a code may
// lack codes only when it has one symbol of one bit (a block that uses one
// distance), or none at all (a block that uses none), as zlib allows.
bool MakeCode(const uint8_t* lengths, size_t count, bool mayLack, Code* code) {
	*code = Code{};
	for (size_t s = 0; s < count; s++) code->perLength[lengths[s]]++;
	code->perLength[0] = 0;
	int left = 1;
	for (int bits = 1; bits <= kMaxBits; bits++) {
		left = left * 2 - code->perLength[static_cast<size_t>(bits)];
		if (left < 0) return false;
		if (code->perLength[static_cast<size_t>(bits)]) code->longest = bits;
	}
	if (code->longest == 0 ? !mayLack : left > 0 && !(mayLack && code->longest == 1)) return false;
	std::array<uint16_t, kMaxBits + 2> first{};
	for (int bits = 1; bits <= kMaxBits; bits++)
		first[static_cast<size_t>(bits + 1)] =
		    static_cast<uint16_t>(first[static_cast<size_t>(bits)] + code->perLength[static_cast<size_t>(bits)]);
	code->symbols.resize(first[kMaxBits + 1]);
	for (size_t s = 0; s < count; s++)
		if (lengths[s]) code->symbols[first[lengths[s]]++] = static_cast<uint16_t>(s);
	return true;
}

// One stream read; each step false once a fault is found, which fault_
// then names.
class Inflater {
public:
	Inflater(std::string_view data, size_t limit, std::string* out) : bits_(data), limit_(limit), out_(out) {}

	Inflated Run() {
		uint32_t last = 0, type = 0;
		do {
			if (!Take(1, &last) || !Take(2, &type)) return fault_;
			const bool read = type == 0 ? Stored() : type == 1 ? Fixed() : type == 2 ? Dynamic() : Fail(Inflated::kNotDeflate);
			if (!read) return fault_;
		} while (!last);
		return bits_.AnyLeft() ? Inflated::kGoesOn : Inflated::kWhole;
	}

private:
	bool Fail(Inflated why) {
		fault_ = why;
		return false;
	}

	bool Take(int count, uint32_t* value) { return bits_.Take(count, value) || Fail(Inflated::kCutShort); }

	// The next symbol: the code grows a bit at a time until it falls among
	// the codes of its length. A code that lacks codes (or has none) is
	// found out at its longest, or its first bit.
	bool Decode(const Code& code, int* symbol) {
		int value = 0, first = 0, index = 0;
		for (int length = 1; length <= std::max(code.longest, 1); length++) {
			uint32_t bit = 0;
			if (!Take(1, &bit)) return false;
			value |= static_cast<int>(bit);
			const int count = code.perLength[static_cast<size_t>(length)];
			if (value - first < count) {
				*symbol = code.symbols[static_cast<size_t>(index + value - first)];
				return true;
			}
			index += count;
			first = (first + count) << 1;
			value <<= 1;
		}
		return Fail(Inflated::kNotDeflate);
	}

	bool Room(size_t more) { return more <= limit_ - out_->size() || Fail(Inflated::kTooLarge); }

	bool Stored() {
		bits_.ToByte();
		uint32_t length = 0, check = 0;
		if (!Take(16, &length) || !Take(16, &check)) return false;
		if (check != (~length & 0xFFFF)) return Fail(Inflated::kNotDeflate);
		for (uint32_t i = 0, byte = 0; i < length; i++) {
			if (!Take(8, &byte) || !Room(1)) return false;
			out_->push_back(static_cast<char>(byte));
		}
		return true;
	}

	bool Fixed() {
		std::array<uint8_t, kFixedLitLenCodes + kFixedDistanceCodes> lengths{};
		for (size_t s = 0; s < kFixedLitLenCodes; s++) lengths[s] = static_cast<uint8_t>(FixedLength(s));
		for (size_t s = 0; s < kFixedDistanceCodes; s++) lengths[kFixedLitLenCodes + s] = kFixedDistanceLength;
		Code litLen, distance;
		MakeCode(lengths.data(), kFixedLitLenCodes, false, &litLen);
		MakeCode(lengths.data() + kFixedLitLenCodes, kFixedDistanceCodes, false, &distance);
		return Symbols(litLen, distance);
	}

	bool Dynamic() {
		uint32_t litLenCount = 0, distanceCount = 0, given = 0;
		if (!Take(5, &litLenCount) || !Take(5, &distanceCount) || !Take(4, &given)) return false;
		litLenCount += 257;
		distanceCount += 1;
		given += 4;
		if (litLenCount > 286 || distanceCount > 30) return Fail(Inflated::kNotDeflate);
		std::array<uint8_t, kLengthCodes> lengthLengths{};
		for (size_t i = 0; i < given; i++) {
			uint32_t length = 0;
			if (!Take(3, &length)) return false;
			lengthLengths[static_cast<size_t>(kLengthOrder[i])] = static_cast<uint8_t>(length);
		}
		Code lengthCode;
		if (!MakeCode(lengthLengths.data(), kLengthCodes, false, &lengthCode)) return Fail(Inflated::kNotDeflate);
		// The two codes' lengths, one run: a repeat may cross from one to the
		// other, never past both.
		const size_t total = litLenCount + distanceCount;
		std::array<uint8_t, 286 + 30> lengths{};
		for (size_t at = 0; at < total;) {
			int symbol = 0;
			if (!Decode(lengthCode, &symbol)) return false;
			if (symbol < 16) {
				lengths[at++] = static_cast<uint8_t>(symbol);
				continue;
			}
			if (symbol == 16 && at == 0) return Fail(Inflated::kNotDeflate);
			static constexpr std::array<int, 3> kExtra = {2, 3, 7}, kLeast = {3, 3, 11};
			uint32_t repeat = 0;
			if (!Take(kExtra[static_cast<size_t>(symbol - 16)], &repeat)) return false;
			repeat += kLeast[static_cast<size_t>(symbol - 16)];
			if (at + repeat > total) return Fail(Inflated::kNotDeflate);
			const uint8_t value = symbol == 16 ? lengths[at - 1] : 0;
			for (uint32_t i = 0; i < repeat; i++) lengths[at++] = value;
		}
		Code litLen, distance;
		if (lengths[kEndOfBlock] == 0 || !MakeCode(lengths.data(), litLenCount, true, &litLen) ||
		    !MakeCode(lengths.data() + litLenCount, distanceCount, true, &distance))
			return Fail(Inflated::kNotDeflate);
		return Symbols(litLen, distance);
	}

	// A block's literals and matches, up to its end.
	bool Symbols(const Code& litLen, const Code& distance) {
		while (true) {
			int symbol = 0;
			if (!Decode(litLen, &symbol)) return false;
			if (symbol < 256) {
				if (!Room(1)) return false;
				out_->push_back(static_cast<char>(symbol));
				continue;
			}
			if (symbol == kEndOfBlock) return true;
			const auto lengthCode = static_cast<size_t>(symbol - 257);
			if (lengthCode >= kLengthBase.size()) return Fail(Inflated::kNotDeflate);
			uint32_t length = 0, back = 0;
			int distanceCode = 0;
			if (!Take(kLengthExtra[lengthCode], &length) || !Decode(distance, &distanceCode)) return false;
			if (static_cast<size_t>(distanceCode) >= kDistanceBase.size()) return Fail(Inflated::kNotDeflate);
			if (!Take(kDistanceExtra[static_cast<size_t>(distanceCode)], &back)) return false;
			length += static_cast<uint32_t>(kLengthBase[lengthCode]);
			back += static_cast<uint32_t>(kDistanceBase[static_cast<size_t>(distanceCode)]);
			if (back > out_->size()) return Fail(Inflated::kNotDeflate);
			if (!Room(length)) return false;
			// A byte at a time: a match may overlap what it makes.
			for (size_t i = 0, from = out_->size() - back; i < length; i++) out_->push_back((*out_)[from + i]);
		}
	}

	Bits bits_;
	size_t limit_;
	std::string* out_;
	Inflated fault_ = Inflated::kWhole;
};

}  // namespace

Inflated I_Inflate(std::string_view deflated, size_t limit, std::string* out) {
	out->clear();
	return Inflater(deflated, limit, out).Run();
}
