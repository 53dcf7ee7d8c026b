#include <algorithm>
#include <cstring>
#include <thread>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "i_export_av.h"
#include "vid_scale.h"

namespace {

AVFrame* colour = nullptr;  // the frame as shown, in 0xAARRGGBB (bgra in memory)
SwsContext* converter = nullptr;
// Where the picture lies in the frame, and its whole factors.
int pictureX = 0, pictureY = 0, pictureW = 0, pictureH = 0, factorX = 1, factorY = 1;

bool Refused(const char* what, int code, std::string* why) {
	char text[AV_ERROR_MAX_STRING_SIZE];
	av_strerror(code, text, sizeof text);
	*why = std::string(what) + ": " + text;
	return false;
}

}  // namespace

bool I_OpenSharePicture(int width, int height, std::string* why) {
	I_CloseSharePicture();
	colour = av_frame_alloc();
	colour->format = AV_PIX_FMT_BGRA;
	colour->width = width;
	colour->height = height;
	if (const int got = av_frame_get_buffer(colour, 0); got < 0) return Refused("frame", got, why);
	for (int y = 0; y < height; y++) std::memset(colour->data[0] + y * colour->linesize[0], 0, size_t(width) * 4);
	VID_DestinationRect(width, height, false, &pictureX, &pictureY, &pictureW, &pictureH);
	VID_PrescaleFactors(pictureW, pictureH, 100, &factorX, &factorY);

	// The same size, so the scaler's only work is the colours: point
	// sampling keeps it from filtering anything but the halved colour.
	converter = sws_alloc_context();
	av_opt_set_int(converter, "srcw", width, 0);
	av_opt_set_int(converter, "srch", height, 0);
	av_opt_set_int(converter, "src_format", AV_PIX_FMT_BGRA, 0);
	av_opt_set_int(converter, "dstw", width, 0);
	av_opt_set_int(converter, "dsth", height, 0);
	av_opt_set_int(converter, "dst_format", AV_PIX_FMT_YUV420P, 0);
	av_opt_set_int(converter, "sws_flags", SWS_POINT, 0);
	const unsigned threads = std::clamp(std::thread::hardware_concurrency() / 2, 1u, kExportMaxThreads / 2);
	av_opt_set_int(converter, "threads", threads, 0);
	if (const int made = sws_init_context(converter, nullptr, nullptr); made < 0)
		return Refused("colours", made, why);
	const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
	sws_setColorspaceDetails(converter, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
	return true;
}

bool I_SharePicture(const uint8_t* pixels, const DacEntry* palette, AVFrame* out, std::string* why) {
	uint32_t colours[256];
	VID_ExpandPalette(palette, colours);
	uint8_t* at = colour->data[0] + pictureY * colour->linesize[0] + pictureX * 4;
	VID_ScaleScreen(pixels, colours, factorX, factorY, pictureW, pictureH, at, colour->linesize[0]);
	if (const int made = sws_scale_frame(converter, out, colour); made < 0) return Refused("colours", made, why);
	return true;
}

void I_CloseSharePicture() {
	av_frame_free(&colour);
	sws_freeContext(converter);
	converter = nullptr;
}
