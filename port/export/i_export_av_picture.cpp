/*
 * Turns the indexed screen into yuv420p frames for an encoder. Opening builds one BGRA frame, bars
 * painted, and a converter; each later call redraws the picture in that frame and converts it into
 * the caller's. Both are shared by the whole file, so one size is open at a time and drawing needs
 * a successful open.
 */
#include <algorithm>
#include <thread>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "i_export_av.h"
#include "i_export_picture.h"

namespace {

AVFrame* colour = nullptr;  // the frame as shown, in bgra
SwsContext* converter = nullptr;

bool Refused(const char* what, int code, std::string* why) {
	char text[AV_ERROR_MAX_STRING_SIZE];
	av_strerror(code, text, sizeof text);
	*why = std::string(what) + ": " + text;
	return false;
}

}  // namespace

bool I_OpenSharePicture(int width, int height, std::string* why) {
	// Frees what an earlier open left, even one that failed halfway.
	I_CloseSharePicture();
	colour = av_frame_alloc();
	colour->format = AV_PIX_FMT_BGRA;
	colour->width = width;
	colour->height = height;
	if (const int got = av_frame_get_buffer(colour, 0); got < 0) return Refused("frame", got, why);
	I_LayOutSharePicture(width, height, PictureBytes::Bgra, colour->data[0], colour->linesize[0]);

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
	// hardware_concurrency may return 0 for unknown; that becomes one thread.
	av_opt_set_int(converter, "threads", std::max(1u, std::thread::hardware_concurrency()), 0);
	if (const int made = sws_init_context(converter, nullptr, nullptr); made < 0)
		return Refused("colours", made, why);
	const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
	// Full range in (1), limited out (0): black 0 becomes luma 16, white 255 becomes 235. 1 << 16
	// is 1.0 in fixed point, leaving contrast and saturation alone.
	sws_setColorspaceDetails(converter, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
	return true;
}

bool I_SharePicture(const uint8_t* pixels, const DacEntry* palette, AVFrame* out, std::string* why) {
	I_DrawSharePicture(pixels, palette, colour->data[0], colour->linesize[0]);
	if (const int made = sws_scale_frame(converter, out, colour); made < 0) return Refused("colours", made, why);
	return true;
}

void I_CloseSharePicture() {
	// This nulls its pointer itself; sws_freeContext does not, hence the reset that makes closing
	// twice harmless.
	av_frame_free(&colour);
	sws_freeContext(converter);
	converter = nullptr;
}
