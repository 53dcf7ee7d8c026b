// The two halves of the FFmpeg export: the container and codec part
// (i_export_av.cpp) and the picture for sharing, the screen as the window
// shows it, converted for the encoder (i_export_av_picture.cpp).
#pragma once
#include <cstdint>
#include <string>

extern "C" {
#include <libavutil/frame.h>
}

#include "i_video.h"

// Encoder and converter threads: more than this gains little at these
// sizes on a machine others share.
constexpr unsigned kExportMaxThreads = 8;

// Makes ready for frames of width x height in yuv420p, BT.709 limited
// range. why is FFmpeg's reason when it cannot.
bool I_OpenSharePicture(int width, int height, std::string* why);
// The screen in colour, 4:3 with tall pixels in the middle of the frame
// (black bars around it when the frame is another shape), scaled by whole
// factors first and the last stretch smoothed; into out, a writable
// yuv420p frame of that size.
bool I_SharePicture(const uint8_t* pixels, const DacEntry* palette, AVFrame* out, std::string* why);
void I_CloseSharePicture();
