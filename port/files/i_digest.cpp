/*
 * Writes one line per frame with a hash of the picture and its palette. The sink's callbacks share
 * one path and one line file: Open checks the path before the run, Begin empties the file, Frame
 * appends, and End or Close lets go of it.
 */
#include "i_digest.h"

#include <cstdio>

#include "i_line_file.h"


uint64_t I_PictureDigest(const uint8_t* pixels, const DacEntry* palette) {
	uint64_t hash = 0xcbf29ce484222325ULL;
	// The order, xor and then multiply, is FNV-1a's; swapping the two would change every digest.
	const auto add = [&](uint8_t byte) { hash = (hash ^ byte) * 0x100000001b3ULL; };
	for (int i = 0; i < kScreenW * kScreenH; i++) add(pixels[i]);
	for (int i = 0; i < 256; i++) {
		add(palette[i].r);
		add(palette[i].g);
		add(palette[i].b);
	}
	return hash;
}

std::string I_DigestText(uint64_t digest) {
	// Sixteen digits and the terminating NUL.
	char text[17];
	std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(digest));
	return text;
}

namespace {

std::string path;
LineFile digests;

bool Open(std::string* error) { return I_OpenLineFile(&digests, path, error); }

bool Begin(const RunStart&, std::string* error) {
	return I_EmptyLineFile(&digests, error);
}

bool Frame(const ShownFrame& frame, std::string* error) {
	return I_WriteLine(&digests, std::to_string(frame.frame) + " " + I_DigestText(I_PictureDigest(frame.pixels, frame.palette)),
	                   error);
}

bool End(const RunEnd&, std::string* error) { return I_CloseLineFile(&digests, error); }

void Close() { I_StopLineFile(&digests); }

}  // namespace

FrameSink I_DigestSink(const std::string& digestPath) {
	path = digestPath;
	return {.open = Open, .begin = Begin, .frame = Frame, .end = End, .close = Close};
}
