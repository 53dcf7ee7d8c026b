// Raw DEFLATE, first for the links, where every byte of the address counts.
// A recording's lines differ from each other in a digit or two, so every
// distance back offers a match of about the same length, and a greedy
// encoder's longest match is mostly a far one that costs twice a near one.
// So the smallest parse is the cheapest path through all the matches found,
// priced by the codes of the parse before it, a few times over. Pictures,
// which must be quick, take the greedy parse (with a look one place on). The
// result is the same on every machine: integer prices, ties broken by
// position.
#include "i_deflate.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <queue>
#include <vector>

#include "i_deflate_format.h"

namespace {

constexpr int kHashBits = 16;
// How hard a block is worked on.
struct Work {
	int chain;          // earlier places looked at for a match, nearest first
	int passes;         // cheapest parses, the first priced by the fixed codes, each
	                    // after by the codes of the one before; none: a quick parse
	bool primed;        // a cheapest parse first priced by the codes of the block before
	bool everyLength;   // each length up to a match's priced, not the match's own alone
	size_t blockBytes;  // a block's input: its codes follow the data as it changes
};
// The smallest: a text's parse settles in about six passes, and a longer
// chain finds little more.
constexpr Work kSmallestWork = {32, 6, false, true, 1 << 14};
// Past the first MiB (hours of play), a short chain, each match priced at
// its own length, and two parses a block: one from the codes of the block
// before, which a recording's next block mostly shares, and one from the
// fixed codes, should the text have changed. Within one or two percent of
// the smallest, in a fifth of the time.
constexpr Work kLongWork = {4, 1, true, false, 1 << 14};
constexpr size_t kSmallestBytes = size_t{1} << 20;
// Pictures: a quick parse, in blocks long enough that their codes cost
// little.
constexpr Work kQuickWork = {32, 0, false, false, 1 << 16};
// The codes a block may use: the fixed code's last two of each are not.
constexpr int kLitLenCodes = 286, kDistanceCodes = 30;

// Each length's code, and each distance's: up to 256 by the distance
// itself, and beyond by its 128s, where the codes' bases fall.
constexpr std::array<uint8_t, kMaxMatch + 1> LengthCodes() {
	std::array<uint8_t, kMaxMatch + 1> codes{};
	for (int length = kMinMatch, code = 0; length <= kMaxMatch; length++) {
		while (code < 28 && kLengthBase[static_cast<size_t>(code + 1)] <= length) code++;
		codes[static_cast<size_t>(length)] = static_cast<uint8_t>(code);
	}
	return codes;
}
constexpr std::array<uint8_t, 512> DistanceCodes() {
	std::array<uint8_t, 512> codes{};
	const auto codeOf = [](int distance) {
		int code = 29;
		while (kDistanceBase[static_cast<size_t>(code)] > distance) code--;
		return static_cast<uint8_t>(code);
	};
	for (int distance = 1; distance <= 256; distance++) codes[static_cast<size_t>(distance - 1)] = codeOf(distance);
	for (int part = 2; part < 256; part++) codes[static_cast<size_t>(256 + part)] = codeOf(part * 128 + 1);
	return codes;
}
constexpr std::array<uint8_t, kMaxMatch + 1> kLengthCodeOf = LengthCodes();
constexpr std::array<uint8_t, 512> kDistanceCodeOf = DistanceCodes();

int LengthCode(int length) { return kLengthCodeOf[static_cast<size_t>(length)]; }

int DistanceCode(int distance) {
	return distance <= 256 ? kDistanceCodeOf[static_cast<size_t>(distance - 1)]
	                       : kDistanceCodeOf[static_cast<size_t>(256 + ((distance - 1) >> 7))];
}

// A literal (length 1) or a match.
struct Step {
	uint16_t length;
	uint16_t distance;
};

class Bits {
public:
	void Put(uint32_t value, int count) {
		buffer_ |= static_cast<uint64_t>(value) << filled_;
		filled_ += count;
		for (; filled_ >= 8; filled_ -= 8, buffer_ >>= 8) out_.push_back(static_cast<char>(buffer_ & 0xFF));
	}
	std::string Finish() {
		if (filled_ > 0) out_.push_back(static_cast<char>(buffer_ & 0xFF));
		return out_;
	}

private:
	std::string out_;
	uint64_t buffer_ = 0;
	int filled_ = 0;
};

// The code lengths of a Huffman code for the counts, none longer than
// limit. Every code has at least two symbols, so each is complete, as the
// code lengths' own code must be.
std::vector<uint8_t> CodeLengths(std::vector<uint64_t> counts, int limit) {
	auto used = std::count_if(counts.begin(), counts.end(), [](uint64_t count) { return count > 0; });
	for (size_t s = 0; used < 2; s++)
		if (!counts[s]) {
			counts[s] = 1;
			used++;
		}
	std::vector<uint8_t> lengths(counts.size());
	while (true) {
		struct Node {
			uint64_t weight;
			int id;
			bool operator>(const Node& other) const {
				return weight != other.weight ? weight > other.weight : id > other.id;
			}
		};
		std::vector<int> parent;
		std::priority_queue<Node, std::vector<Node>, std::greater<Node>> queue;
		std::vector<int> leafOf;
		for (size_t s = 0; s < counts.size(); s++)
			if (counts[s]) {
				queue.push({counts[s], static_cast<int>(parent.size())});
				parent.push_back(-1);
				leafOf.push_back(static_cast<int>(s));
			}
		const size_t leaves = parent.size();
		while (queue.size() > 1) {
			const Node a = queue.top();
			queue.pop();
			const Node b = queue.top();
			queue.pop();
			const int joined = static_cast<int>(parent.size());
			parent.push_back(-1);
			parent[static_cast<size_t>(a.id)] = parent[static_cast<size_t>(b.id)] = joined;
			queue.push({a.weight + b.weight, joined});
		}
		int longest = 0;
		std::fill(lengths.begin(), lengths.end(), 0);
		for (size_t leaf = 0; leaf < leaves; leaf++) {
			int depth = 0;
			for (int at = static_cast<int>(leaf); parent[static_cast<size_t>(at)] >= 0; at = parent[static_cast<size_t>(at)]) depth++;
			lengths[static_cast<size_t>(leafOf[leaf])] = static_cast<uint8_t>(depth);
			longest = std::max(longest, depth);
		}
		if (longest <= limit) return lengths;
		// Flatter counts give a flatter tree; halving never makes a symbol vanish.
		for (uint64_t& count : counts)
			if (count) count = (count + 1) / 2;
	}
}

// The canonical codes for the lengths (RFC 1951, 3.2.2), each with its bits
// reversed: a Huffman code goes most significant bit first.
std::vector<uint32_t> Codes(const std::vector<uint8_t>& lengths) {
	std::array<uint32_t, 17> perLength{}, next{};
	for (const uint8_t length : lengths) perLength[length]++;
	perLength[0] = 0;
	for (int bits = 1; bits <= 16; bits++) next[static_cast<size_t>(bits)] = (next[static_cast<size_t>(bits - 1)] + perLength[static_cast<size_t>(bits - 1)]) << 1;
	std::vector<uint32_t> codes(lengths.size());
	for (size_t s = 0; s < lengths.size(); s++) {
		if (!lengths[s]) continue;
		const uint32_t code = next[lengths[s]]++;
		for (int i = 0; i < lengths[s]; i++) codes[s] |= ((code >> i) & 1) << (lengths[s] - 1 - i);
	}
	return codes;
}

// For each position of a block, the matches worth pricing: pairs of rising
// length, each with the nearest distance found for it; every length above
// the pair before, up to the pair's own, comes from that distance.
struct Matches {
	std::vector<uint32_t> first;  // a position's first pair; one entry more at the end
	std::vector<Step> pairs;
};

class MatchFinder {
public:
	explicit MatchFinder(std::string_view data) : data_(data), head_(size_t{1} << kHashBits, -1), before_(kWindow, -1) {}

	// Earlier places looked at for a match, nearest first.
	void SetChain(int chain) { chain_ = chain; }

	// The matches of each position in [begin, end), which comes right after
	// the positions looked at before. No match reaches past end.
	void Find(size_t begin, size_t end, Matches* out) {
		out->first.clear();
		out->pairs.clear();
		size_t skip = 0;
		for (size_t at = begin; at < end; at++) {
			out->first.push_back(static_cast<uint32_t>(out->pairs.size()));
			const size_t limit = std::min<size_t>(kMaxMatch, end - at);
			if (skip > 0) {
				skip--;
			} else if (limit >= kMinMatch && Look(at, limit, &out->pairs) == kMaxMatch) {
				// A match as long as the format has is taken whole (see Parse),
				// so the places it covers need no matches of their own: a long
				// run of the same text costs no more than any other.
				skip = kMaxMatch - 1;
			}
			Insert(at);
		}
		out->first.push_back(static_cast<uint32_t>(out->pairs.size()));
	}

	// The longest match at the place, not past end; a length below kMinMatch
	// when there is none.
	Step Longest(size_t at, size_t end) {
		const size_t limit = std::min<size_t>(kMaxMatch, end - at);
		pairs_.clear();
		if (limit < kMinMatch || Look(at, limit, &pairs_) < kMinMatch) return {0, 0};
		return pairs_.back();
	}

	void Insert(size_t at) {
		if (at + kMinMatch > data_.size()) return;
		const uint32_t hash = Hash(at);
		before_[at % kWindow] = head_[hash];
		head_[hash] = static_cast<int64_t>(at);
	}

private:
	uint32_t Hash(size_t at) const {
		const uint32_t three = static_cast<uint8_t>(data_[at]) | static_cast<uint8_t>(data_[at + 1]) << 8 |
		                       static_cast<uint32_t>(static_cast<uint8_t>(data_[at + 2])) << 16;
		return (three * 2654435761u) >> (32 - kHashBits);
	}

	// Adds the position's pairs; returns the longest length found.
	size_t Look(size_t at, size_t limit, std::vector<Step>* pairs) const {
		size_t best = kMinMatch - 1;
		int64_t from = head_[Hash(at)];
		for (int looked = 0; from >= 0 && at - static_cast<size_t>(from) <= kWindow && looked < chain_; looked++) {
			const size_t start = static_cast<size_t>(from);
			if (data_[start + best] == data_[at + best]) {
				size_t length = 0;
				while (length < limit && data_[start + length] == data_[at + length]) length++;
				if (length > best) {
					best = length;
					pairs->push_back({static_cast<uint16_t>(length), static_cast<uint16_t>(at - start)});
					if (best == limit) return best;
				}
			}
			from = before_[start % kWindow];
		}
		return best;
	}

	std::string_view data_;
	std::vector<int64_t> head_;    // by hash: the latest position
	std::vector<int64_t> before_;  // by position in the window: the one before with its hash
	int chain_ = 0;
	std::vector<Step> pairs_;
};

// The price of each symbol in bits: the lengths of the codes the last parse
// would be written with (one above the longest for a symbol it did not use),
// its extra bits added.
struct Prices {
	std::array<uint32_t, kMaxMatch + 1> length{};
	std::array<uint32_t, kDistanceCodes> distance{};
	std::array<uint32_t, 256> literal{};
};

struct Codebook {
	std::vector<uint8_t> litLen, distance;
};

Prices PricesOf(const Codebook& book) {
	const auto pricer = [](const std::vector<uint8_t>& lengths) {
		const uint32_t unused = *std::max_element(lengths.begin(), lengths.end()) + 1u;
		return [&lengths, unused](size_t symbol) -> uint32_t { return lengths[symbol] ? lengths[symbol] : unused; };
	};
	const auto litLen = pricer(book.litLen), distance = pricer(book.distance);
	Prices prices;
	for (size_t c = 0; c < 256; c++) prices.literal[c] = litLen(c);
	for (int length = kMinMatch; length <= kMaxMatch; length++) {
		const int code = LengthCode(length);
		prices.length[static_cast<size_t>(length)] =
		    litLen(static_cast<size_t>(257 + code)) + static_cast<uint32_t>(kLengthExtra[static_cast<size_t>(code)]);
	}
	for (size_t code = 0; code < kDistanceCodes; code++)
		prices.distance[code] = distance(code) + static_cast<uint32_t>(kDistanceExtra[code]);
	return prices;
}

// The cheapest parse of the block under the prices.
std::vector<Step> Parse(std::string_view block, const Matches& matches, const Prices& prices, bool everyLength) {
	const size_t n = block.size();
	std::vector<uint64_t> cost(n + 1, std::numeric_limits<uint64_t>::max());
	std::vector<Step> how(n + 1);
	cost[0] = 0;
	for (size_t at = 0; at < n; at++) {
		const uint64_t here = cost[at];
		const uint64_t literal = here + prices.literal[static_cast<uint8_t>(block[at])];
		if (literal < cost[at + 1]) {
			cost[at + 1] = literal;
			how[at + 1] = {1, 0};
		}
		const uint32_t first = matches.first[at], last = matches.first[at + 1];
		// The longest match there is, when found, is the only one priced.
		size_t length = first < last && matches.pairs[last - 1].length == kMaxMatch ? kMaxMatch : kMinMatch;
		for (uint32_t p = first; p < last; p++) {
			const Step pair = matches.pairs[p];
			const uint64_t distance = here + prices.distance[static_cast<size_t>(DistanceCode(pair.distance))];
			if (!everyLength) length = std::max<size_t>(length, pair.length);
			for (; length <= pair.length; length++) {
				const uint64_t total = distance + prices.length[length];
				if (total < cost[at + length]) {
					cost[at + length] = total;
					how[at + length] = {static_cast<uint16_t>(length), pair.distance};
				}
			}
		}
	}
	std::vector<Step> steps;
	for (size_t at = n; at > 0; at -= how[at].length) steps.push_back(how[at]);
	std::reverse(steps.begin(), steps.end());
	return steps;
}

// How often a parse uses each symbol, and its extra bits in all.
struct Counts {
	std::vector<uint64_t> litLen = std::vector<uint64_t>(kLitLenCodes), distance = std::vector<uint64_t>(kDistanceCodes);
	uint64_t extraBits = 0;
};

Counts CountsOf(std::string_view block, const std::vector<Step>& steps) {
	Counts counts;
	size_t at = 0;
	for (const Step step : steps) {
		if (step.length == 1) {
			counts.litLen[static_cast<uint8_t>(block[at])]++;
		} else {
			const auto length = static_cast<size_t>(LengthCode(step.length));
			const auto distance = static_cast<size_t>(DistanceCode(step.distance));
			counts.litLen[257 + length]++;
			counts.distance[distance]++;
			counts.extraBits += static_cast<uint64_t>(kLengthExtra[length] + kDistanceExtra[distance]);
		}
		at += step.length;
	}
	counts.litLen[kEndOfBlock]++;
	return counts;
}

// A quick parse: at each place the longest match found, unless the next
// place starts a longer one.
std::vector<Step> QuickParse(MatchFinder* finder, size_t begin, size_t end) {
	std::vector<Step> steps;
	size_t at = begin;
	Step here = finder->Longest(at, end);
	while (at < end) {
		finder->Insert(at);
		const Step next = here.length >= kMinMatch && at + 1 < end ? finder->Longest(at + 1, end) : Step{0, 0};
		if (here.length >= kMinMatch && next.length <= here.length) {
			steps.push_back(here);
			for (size_t i = 1; i < here.length; i++) finder->Insert(at + i);
			at += here.length;
			here = at < end ? finder->Longest(at, end) : Step{0, 0};
		} else {
			steps.push_back({1, 0});
			at++;
			here = next.length >= kMinMatch ? next : at < end ? finder->Longest(at, end) : Step{0, 0};
		}
	}
	return steps;
}

Codebook CodebookOf(const Counts& counts) { return {CodeLengths(counts.litLen, 15), CodeLengths(counts.distance, 15)}; }

// The bits of the parse's symbols written with the codes.
uint64_t SymbolBits(const Counts& counts, const Codebook& book) {
	uint64_t bits = counts.extraBits;
	for (size_t s = 0; s < counts.litLen.size(); s++) bits += counts.litLen[s] * book.litLen[s];
	for (size_t s = 0; s < counts.distance.size(); s++) bits += counts.distance[s] * book.distance[s];
	return bits;
}

Codebook FixedCodebook() {
	Codebook book{std::vector<uint8_t>(kFixedLitLenCodes), std::vector<uint8_t>(kDistanceCodes, kFixedDistanceLength)};
	for (size_t s = 0; s < book.litLen.size(); s++) book.litLen[s] = static_cast<uint8_t>(FixedLength(s));
	return book;
}

struct LengthSymbol {
	uint8_t symbol, extra;
};

// The block's code lengths as the format runs them together (16 repeats the
// length before, 17 and 18 give runs of zeros).
std::vector<LengthSymbol> RunLengths(const std::vector<uint8_t>& lengths) {
	std::vector<LengthSymbol> out;
	for (size_t at = 0; at < lengths.size();) {
		const uint8_t value = lengths[at];
		size_t run = 1;
		while (at + run < lengths.size() && lengths[at + run] == value) run++;
		at += run;
		if (value == 0) {
			for (; run >= 11; run -= std::min<size_t>(run, 138))
				out.push_back({18, static_cast<uint8_t>(std::min<size_t>(run, 138) - 11)});
			if (run >= 3) {
				out.push_back({17, static_cast<uint8_t>(run - 3)});
				run = 0;
			}
		} else {
			out.push_back({value, 0});
			run--;
			for (; run >= 3; run -= std::min<size_t>(run, 6)) out.push_back({16, static_cast<uint8_t>(std::min<size_t>(run, 6) - 3)});
		}
		for (; run > 0; run--) out.push_back({value, 0});
	}
	return out;
}

void WriteSteps(Bits* bits, std::string_view block, const std::vector<Step>& steps, const Codebook& book) {
	const std::vector<uint32_t> litLen = Codes(book.litLen), distance = Codes(book.distance);
	size_t at = 0;
	for (const Step step : steps) {
		if (step.length == 1) {
			const auto c = static_cast<uint8_t>(block[at]);
			bits->Put(litLen[c], book.litLen[c]);
		} else {
			const auto code = static_cast<size_t>(LengthCode(step.length));
			bits->Put(litLen[257 + code], book.litLen[257 + code]);
			bits->Put(static_cast<uint32_t>(step.length - kLengthBase[code]), kLengthExtra[code]);
			const auto d = static_cast<size_t>(DistanceCode(step.distance));
			bits->Put(distance[d], book.distance[d]);
			bits->Put(static_cast<uint32_t>(step.distance - kDistanceBase[d]), kDistanceExtra[d]);
		}
		at += step.length;
	}
	bits->Put(litLen[kEndOfBlock], book.litLen[kEndOfBlock]);
}

void WriteFixedBlock(Bits* bits, bool last, std::string_view block, const std::vector<Step>& steps) {
	bits->Put(last ? 1 : 0, 1);
	bits->Put(1, 2);
	WriteSteps(bits, block, steps, FixedCodebook());
}

// What a dynamic block gives before its symbols: its code lengths, run
// together and coded themselves.
struct Header {
	size_t litLenCount, distanceCount, given;
	std::vector<LengthSymbol> runs;
	std::vector<uint8_t> lengthLengths;
};
constexpr std::array<int, 3> kRunExtra = {2, 3, 7};

Header HeaderOf(const Codebook& book) {
	Header header{kLitLenCodes, kDistanceCodes, kLengthCodes, {}, {}};
	while (header.litLenCount > 257 && book.litLen[header.litLenCount - 1] == 0) header.litLenCount--;
	while (header.distanceCount > 1 && book.distance[header.distanceCount - 1] == 0) header.distanceCount--;
	std::vector<uint8_t> all(book.litLen.begin(), book.litLen.begin() + static_cast<std::ptrdiff_t>(header.litLenCount));
	all.insert(all.end(), book.distance.begin(), book.distance.begin() + static_cast<std::ptrdiff_t>(header.distanceCount));
	header.runs = RunLengths(all);
	std::vector<uint64_t> counts(kLengthCodes);
	for (const LengthSymbol run : header.runs) counts[run.symbol]++;
	header.lengthLengths = CodeLengths(counts, 7);
	while (header.given > 4 && header.lengthLengths[static_cast<size_t>(kLengthOrder[header.given - 1])] == 0) header.given--;
	return header;
}

uint64_t HeaderBits(const Header& header) {
	uint64_t bits = 5 + 5 + 4 + 3 * header.given;
	for (const LengthSymbol run : header.runs)
		bits += header.lengthLengths[run.symbol] + (run.symbol >= 16 ? kRunExtra[static_cast<size_t>(run.symbol - 16)] : 0);
	return bits;
}

void WriteDynamicBlock(Bits* bits, bool last, std::string_view block, const std::vector<Step>& steps,
                       const Codebook& book) {
	const Header header = HeaderOf(book);
	const std::vector<uint32_t> lengthCodes = Codes(header.lengthLengths);
	bits->Put(last ? 1 : 0, 1);
	bits->Put(2, 2);
	bits->Put(static_cast<uint32_t>(header.litLenCount - 257), 5);
	bits->Put(static_cast<uint32_t>(header.distanceCount - 1), 5);
	bits->Put(static_cast<uint32_t>(header.given - 4), 4);
	for (size_t i = 0; i < header.given; i++) bits->Put(header.lengthLengths[static_cast<size_t>(kLengthOrder[i])], 3);
	for (const LengthSymbol run : header.runs) {
		bits->Put(lengthCodes[run.symbol], header.lengthLengths[run.symbol]);
		if (run.symbol >= 16) bits->Put(run.extra, kRunExtra[static_cast<size_t>(run.symbol - 16)]);
	}
	WriteSteps(bits, block, steps, book);
}

// The block's bits in the smaller of its two forms, and which one that is,
// counted rather than written.
uint64_t BlockBits(const Counts& counts, const Codebook& book, bool* fixedWins) {
	const uint64_t fixed = 3 + SymbolBits(counts, FixedCodebook());
	const uint64_t dynamic = 3 + HeaderBits(HeaderOf(book)) + SymbolBits(counts, book);
	*fixedWins = fixed < dynamic;
	return std::min(fixed, dynamic);
}

}  // namespace

std::string I_Deflate(std::string_view data, DeflateEffort effort) {
	Bits bits;
	MatchFinder finder(data);
	Matches matches;
	Codebook before = FixedCodebook();  // the block before's codes
	size_t begin = 0;
	do {
		const Work& work = effort == DeflateEffort::kQuick ? kQuickWork : begin < kSmallestBytes ? kSmallestWork : kLongWork;
		finder.SetChain(work.chain);
		const size_t end = std::min(data.size(), begin + work.blockBytes);
		const std::string_view block = data.substr(begin, end - begin);
		const bool last = end == data.size();
		std::vector<Step> best;
		Codebook bestBook;
		bool bestFixed = false;
		if (work.passes == 0) {
			best = QuickParse(&finder, begin, end);
			const Counts counts = CountsOf(block, best);
			bestBook = CodebookOf(counts);
			BlockBits(counts, bestBook, &bestFixed);
		} else {
			finder.Find(begin, end, &matches);
			uint64_t bestBits = std::numeric_limits<uint64_t>::max();
			Prices prices = PricesOf(work.primed ? before : FixedCodebook());
			for (int pass = work.primed ? -1 : 0; pass < work.passes; pass++) {
				std::vector<Step> steps = Parse(block, matches, prices, work.everyLength);
				const Counts counts = CountsOf(block, steps);
				const Codebook book = CodebookOf(counts);
				bool fixed = false;
				const uint64_t size = BlockBits(counts, book, &fixed);
				if (size < bestBits) {
					bestBits = size;
					best = std::move(steps);
					bestBook = book;
					bestFixed = fixed;
				}
				// After the parse from the block before's codes, one from the fixed.
				prices = PricesOf(pass < 0 ? FixedCodebook() : book);
			}
		}
		if (bestFixed)
			WriteFixedBlock(&bits, last, block, best);
		else
			WriteDynamicBlock(&bits, last, block, best, bestBook);
		before = std::move(bestBook);
		begin = end;
	} while (begin < data.size());
	return bits.Finish();
}
