// A link's recording inflated by zlib, never past the limit: a link is
// anyone's text, and a few kilobytes of DEFLATE can stand for gigabytes.
#include <zlib.h>

#include "i_link.h"

bool I_InflateLink(std::string_view deflated, size_t limit, std::string* out, std::string* why) {
	z_stream stream{};
	// Negative window bits make zlib expect raw DEFLATE, without a zlib header or checksum; 15
	// allows the full 32 KiB window.
	if (inflateInit2(&stream, -15) != Z_OK) {
		*why = "zlib cannot start: " + std::string(stream.msg ? stream.msg : "out of memory");
		return false;
	}
	stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data()));
	stream.avail_in = static_cast<uInt>(deflated.size());
	out->clear();
	int result = Z_OK;
	// When the input ends too early, inflate comes to a call that can make no progress and returns
	// Z_BUF_ERROR, which ends the loop and is reported below as a cut link.
	while (result == Z_OK) {
		char chunk[65536];
		stream.next_out = reinterpret_cast<Bytef*>(chunk);
		stream.avail_out = sizeof chunk;
		result = inflate(&stream, Z_NO_FLUSH);
		const size_t got = sizeof chunk - stream.avail_out;
		// Tested before the append, so out never grows past limit; a recording of exactly limit
		// bytes still passes.
		if (out->size() + got > limit) {
			inflateEnd(&stream);
			*why = "its recording inflates past " + std::to_string(limit >> 20) + " MiB";
			return false;
		}
		out->append(chunk, got);
	}
	const std::string message = stream.msg ? stream.msg : "";
	const bool rest = stream.avail_in > 0;
	inflateEnd(&stream);
	switch (result) {
	case Z_STREAM_END:
		if (!rest) return true;
		*why = "it goes on past the end of its recording's DEFLATE data";
		return false;
	case Z_BUF_ERROR: *why = "it is cut short"; return false;
	case Z_DATA_ERROR: *why = "its recording is not DEFLATE data: " + message; return false;
	default: *why = "zlib cannot inflate it: " + (message.empty() ? std::string("out of memory") : message); return false;
	}
}
