// A digest of what the screen shows: FNV-1a (64 bits) over the 64,000 pixel
// indices and then the 768 six-bit components of the colour table. Two runs
// that show the same digest at a frame show the same picture there.
#pragma once
#include <cstdint>
#include <string>

#include "i_frame_sink.h"
#include "i_video.h"

uint64_t I_PictureDigest(const uint8_t* pixels, const DacEntry* palette);
// Sixteen hexadecimal digits.
std::string I_DigestText(uint64_t digest);

// --frame-digests as a run's sink: a line a frame, the frame and the digest
// of the game's picture there, to a file taken as a recording is. A line
// the file refuses ends the run with its reason.
FrameSink I_DigestSink(const std::string& path);
