// The GIF export, written here rather than by FFmpeg's encoder: that one
// crops each frame to the indices that changed since the last, so a frame
// back on the global colour table after one with a local table keeps the
// local table's colours wherever its indices stayed (Debian 12's FFmpeg 5.1
// does this). Here a frame is cropped to the pixels whose colour changed.
//
// The global colour table is the first frame's palette; a frame whose
// palette differs from it carries a local table. Each frame shows until the
// next one's start, counted in hundredths of a second from the start of the
// export and rounded there, so the delays add up to the game time with no
// drift; at half rate every second frame is left out and the one before it
// shows for both. The animation loops forever.

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "i_clock.h"
#include "i_export_writer.h"
#include "i_file.h"
#include "vid_scale.h"

namespace {

constexpr size_t kFlushBytes = 1 << 20;

int fd = -1;
int scale = 1;
int fps = kDefaultFps;
int step = 1;             // every frame, or every second one
int64_t framesTaken = 0;  // given, whether kept or not
// The last frame kept, not yet written.
struct Held {
	int64_t frame;
	uint8_t pixels[kScreenW * kScreenH];
	uint32_t colours[256];
};
std::optional<Held> held;
bool started = false;                  // the header is out
std::vector<uint8_t> out;              // bytes not yet in the file
uint32_t globalColours[256];           // as VID_ExpandPalette gives them
std::vector<uint32_t> shown;           // each screen pixel's colour as the last frame left it
std::vector<uint8_t> row;              // one row of the image, blown up

void Put(uint8_t byte) { out.push_back(byte); }
void Put16(int value) {
	Put(static_cast<uint8_t>(value & 0xFF));
	Put(static_cast<uint8_t>(value >> 8 & 0xFF));
}
void PutColours(const uint32_t* colours) {
	for (int i = 0; i < 256; i++) {
		Put(static_cast<uint8_t>(colours[i] >> 16));
		Put(static_cast<uint8_t>(colours[i] >> 8));
		Put(static_cast<uint8_t>(colours[i]));
	}
}

bool Flush(std::string* why) {
	if (!I_WriteAll(fd, out.data(), out.size())) {
		*why = std::strerror(errno);
		return false;
	}
	out.clear();
	return true;
}

// The image data: variable-length codes of 9 to 12 bits over 8-bit
// indices, least significant bit first, in sub-blocks of up to 255 bytes.
class LzwWriter {
public:
	void Begin() {
		Put(8);  // the minimum code size: indices of 8 bits
		bits_ = 0;
		bitCount_ = 0;
		block_.clear();
		Reset();
		Emit(kClear);
		prefix_ = -1;
	}

	void Add(uint8_t index) {
		if (prefix_ < 0) {
			prefix_ = index;
			return;
		}
		const uint32_t key = static_cast<uint32_t>(prefix_) << 8 | index;
		size_t slot = Slot(key);
		while (keys_[slot] && keys_[slot] != key + 1) slot = (slot + 1) & (kSlots - 1);
		if (keys_[slot]) {
			prefix_ = codes_[slot];
			return;
		}
		Emit(prefix_);
		keys_[slot] = key + 1;
		codes_[slot] = static_cast<uint16_t>(next_++);
		// The reader widens its codes one code later than the table grows.
		if (next_ == kMaxCodes) {
			Emit(kClear);
			Reset();
		} else if (next_ == (1 << width_) + 1) {
			width_++;
		}
		prefix_ = index;
	}

	void End() {
		if (prefix_ >= 0) Emit(prefix_);
		if (next_ == 1 << width_ && width_ < 12) width_++;
		Emit(kEnd);
		if (bitCount_ > 0) Byte(static_cast<uint8_t>(bits_));
		if (!block_.empty()) WriteBlock();
		Put(0);  // no more sub-blocks
	}

private:
	static constexpr int kClear = 256, kEnd = 257, kMaxCodes = 4096;
	static constexpr size_t kSlots = 8192;  // twice the codes: short probes

	static size_t Slot(uint32_t key) { return (key * 2654435761u) >> (32 - 13); }

	void Reset() {
		std::fill(std::begin(keys_), std::end(keys_), 0);
		next_ = kEnd + 1;
		width_ = 9;
	}

	void Emit(int code) {
		bits_ |= static_cast<uint32_t>(code) << bitCount_;
		bitCount_ += width_;
		while (bitCount_ >= 8) {
			Byte(static_cast<uint8_t>(bits_));
			bits_ >>= 8;
			bitCount_ -= 8;
		}
	}

	void Byte(uint8_t byte) {
		block_.push_back(byte);
		if (block_.size() == 255) WriteBlock();
	}

	void WriteBlock() {
		Put(static_cast<uint8_t>(block_.size()));
		out.insert(out.end(), block_.begin(), block_.end());
		block_.clear();
	}

	uint32_t keys_[kSlots];  // prefix << 8 | index, plus one; 0 is empty
	uint16_t codes_[kSlots];
	int next_ = 0, width_ = 9, prefix_ = -1;
	uint32_t bits_ = 0;
	int bitCount_ = 0;
	std::vector<uint8_t> block_;
};

LzwWriter lzw;

// Where frame k starts, in hundredths of a second, rounded.
int64_t StartOf(int64_t k) { return (k * 200 + fps) / (2 * fps); }

void Header(int width, int height) {
	const char signature[] = "GIF89a";
	out.insert(out.end(), signature, signature + 6);
	Put16(width);
	Put16(height);
	Put(0xF7);  // a global table of 256 colours of 8 bits each
	Put(0);     // background: index 0
	Put(0);     // no pixel aspect
	PutColours(globalColours);
	// Loop forever.
	const char netscape[] = "\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00";
	out.insert(out.end(), netscape, netscape + 19);
}

struct Rect {
	int left, top, right, bottom;  // screen pixels, both corners included; left > right: empty
};

// The screen pixels whose colour the frame changes.
Rect Changed(const uint8_t* pixels, const uint32_t* colours) {
	Rect r{kScreenW, kScreenH, -1, -1};
	for (int y = 0; y < kScreenH; y++) {
		const uint8_t* source = pixels + y * kScreenW;
		const uint32_t* before = shown.data() + y * kScreenW;
		int x = 0;
		while (x < kScreenW && colours[source[x]] == before[x]) x++;
		if (x == kScreenW) continue;
		int last = kScreenW - 1;
		while (colours[source[last]] == before[last]) last--;
		r.left = std::min(r.left, x);
		r.right = std::max(r.right, last);
		r.top = std::min(r.top, y);
		r.bottom = y;
	}
	return r;
}

bool Open(const ExportConfig& config, int file, const std::string&, std::string*) {
	fd = file;
	scale = config.width / kScreenW;
	fps = config.fps;
	step = config.halfRate ? 2 : 1;
	framesTaken = 0;
	started = false;
	held.reset();
	out.clear();
	shown.assign(size_t{kScreenW} * kScreenH, 0);
	row.assign(size_t{kScreenW} * static_cast<size_t>(scale), 0);
	return true;
}

// Writes the frame held back, shown for delay hundredths: cropped to the
// pixels whose colour it changes.
bool WriteHeld(int64_t delay, std::string* why) {
	if (delay == 0) return true;  // a frame shown for no time at all: faster than a GIF counts
	const uint8_t* pixels = held->pixels;
	const uint32_t* colours = held->colours;
	const bool first = !started;
	if (first) {
		started = true;
		std::memcpy(globalColours, colours, sizeof globalColours);
		Header(kScreenW * scale, kScreenH * scale);
	}
	Rect r = first ? Rect{0, 0, kScreenW - 1, kScreenH - 1} : Changed(pixels, colours);
	const bool unchanged = r.left > r.right;
	if (unchanged) r = {0, 0, 0, 0};  // one pixel, drawn transparent
	const bool local = std::memcmp(colours, globalColours, sizeof globalColours) != 0 && !unchanged;

	Put(0x21);  // graphic control: leave the picture in place, the delay
	Put(0xF9);
	Put(4);
	Put(static_cast<uint8_t>(1 << 2 | (unchanged ? 1 : 0)));
	Put16(static_cast<int>(std::min<int64_t>(delay, 0xFFFF)));
	Put(unchanged ? pixels[0] : 0);
	Put(0);

	Put(0x2C);  // the image, cropped
	Put16(r.left * scale);
	Put16(r.top * scale);
	Put16((r.right - r.left + 1) * scale);
	Put16((r.bottom - r.top + 1) * scale);
	Put(local ? 0x87 : 0);
	if (local) PutColours(colours);
	lzw.Begin();
	const int width = (r.right - r.left + 1) * scale;
	for (int y = r.top; y <= r.bottom; y++) {
		const uint8_t* source = pixels + y * kScreenW;
		for (int x = r.left, at = 0; x <= r.right; x++)
			for (int i = 0; i < scale; i++) row[static_cast<size_t>(at++)] = source[x];
		for (int copy = 0; copy < scale; copy++)
			for (int x = 0; x < width; x++) lzw.Add(row[static_cast<size_t>(x)]);
	}
	lzw.End();

	if (!unchanged)
		for (int y = r.top; y <= r.bottom; y++)
			for (int x = r.left; x <= r.right; x++)
				shown[static_cast<size_t>(y * kScreenW + x)] = colours[pixels[y * kScreenW + x]];
	return out.size() < kFlushBytes || Flush(why);
}

// A frame is written once the next one taken comes (or the end), which
// says how long it shows: at half rate, for itself and the one left out.
bool Frame(const uint8_t* pixels, const DacEntry* palette, std::string* why) {
	const int64_t k = framesTaken++;
	if (k % step) return true;
	if (held && !WriteHeld(StartOf(k) - StartOf(held->frame), why)) return false;
	if (!held) held.emplace();
	held->frame = k;
	std::memcpy(held->pixels, pixels, sizeof held->pixels);
	VID_ExpandPalette(palette, held->colours);
	return true;
}

bool Finish(std::string* why) {
	if (held && !WriteHeld(StartOf(framesTaken) - StartOf(held->frame), why)) return false;
	held.reset();
	if (!started) {
		*why = "the export is shorter than the hundredth of a second a GIF counts in";
		return false;
	}
	Put(0x3B);
	return Flush(why);
}

void Close() {
	fd = -1;
	held.reset();
	out.clear();
	out.shrink_to_fit();
	shown.clear();
}

}  // namespace

const ExportWriter& I_GifWriter() {
	static const ExportWriter writer{Open, Frame, Finish, Close};
	return writer;
}
