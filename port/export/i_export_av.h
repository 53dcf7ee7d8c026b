// The two halves of the FFmpeg export: the container and codec part
// (i_export_av.cpp) and the picture for sharing (i_export_picture.h)
// converted for the encoder (i_export_av_picture.cpp).
#pragma once
#include <cstdint>
#include <string>

extern "C" {
#include <libavutil/frame.h>
}

#include "i_video.h"

// Makes ready for frames of width x height in yuv420p, BT.709 limited
// range. why is FFmpeg's reason when it cannot.
bool I_OpenSharePicture(int width, int height, std::string* why);
// The picture for sharing into out, a writable yuv420p frame of that size.
bool I_SharePicture(const uint8_t* pixels, const DacEntry* palette, AVFrame* out, std::string* why);
void I_CloseSharePicture();
