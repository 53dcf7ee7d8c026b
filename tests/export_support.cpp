/*
 * Turns exported files back into data the tests can compare. DecodeVideo does the decoding and
 * hands frames one by one to a callback; DecodeAll collects them, and SharePsnr runs it twice,
 * first to hold an archive's pictures and then to measure a second video against them. Probe and
 * ReadGif go round the decoder: one parses ffprobe's text output, the other walks the bytes of a
 * GIF, so that delays and colour tables are seen as stored.
 */
#include "export_support.h"

#include <cstring>
#include <fstream>
#include <sstream>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

#include <cmath>

#include "i_digest.h"
#include "i_export_picture.h"
#include "test_support.h"

namespace {

std::string AvError(int code) {
	char text[AV_ERROR_MAX_STRING_SIZE];
	av_strerror(code, text, sizeof text);
	return text;
}

// Appends to the vectors, so `out` has to come in empty. Rows are copied one at a time because
// linesize may be larger than the width; the result is packed, with pixel (x, y) at y * width + x.
// A pixel format other than the three handled here leaves just the size and the name.
void Keep(const AVFrame* frame, DecodedFrame* out) {
	out->width = frame->width;
	out->height = frame->height;
	out->format = av_get_pix_fmt_name(static_cast<AVPixelFormat>(frame->format));
	const auto w = static_cast<size_t>(frame->width);
	if (frame->format == AV_PIX_FMT_PAL8 || frame->format == AV_PIX_FMT_YUV420P) {
		for (int y = 0; y < frame->height; y++)
			out->pixels.insert(out->pixels.end(), frame->data[0] + y * frame->linesize[0],
			                   frame->data[0] + y * frame->linesize[0] + w);
		if (frame->format == AV_PIX_FMT_PAL8) {
			// For pal8, data[1] holds the 256 colours as native 32-bit words, alpha in the top
			// byte.
			const auto* palette = reinterpret_cast<const uint32_t*>(frame->data[1]);
			out->colours.assign(palette, palette + 256);
		}
	} else if (frame->format == AV_PIX_FMT_BGRA) {
		for (int y = 0; y < frame->height; y++) {
			const auto* row = reinterpret_cast<const uint32_t*>(frame->data[0] + y * frame->linesize[0]);
			out->colours.insert(out->colours.end(), row, row + w);
		}
	}
}

}  // namespace

// Fails when the file does not open or has no video stream. The frame counter is raised but not
// reset here, so `video` must be fresh for each file, as SharePsnr makes it before its second
// pass.
bool DecodeVideo(const std::string& path, DecodedVideo* video, std::string* error,
                 const std::function<void(int64_t, const DecodedFrame&)>& each) {
	AVFormatContext* format = nullptr;
	if (const int opened = avformat_open_input(&format, path.c_str(), nullptr, nullptr); opened < 0) {
		*error = path + ": " + AvError(opened);
		return false;
	}
	avformat_find_stream_info(format, nullptr);
	const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
	if (index < 0) {
		*error = path + ": no video stream";
		avformat_close_input(&format);
		return false;
	}
	const AVStream* stream = format->streams[index];
	const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
	AVCodecContext* codec = avcodec_alloc_context3(decoder);
	avcodec_parameters_to_context(codec, stream->codecpar);
	avcodec_open2(codec, decoder, nullptr);
	video->codec = decoder->name;
	video->width = stream->codecpar->width;
	video->height = stream->codecpar->height;
	video->sarNum = stream->sample_aspect_ratio.num;
	video->sarDen = stream->sample_aspect_ratio.den;
	AVPacket* packet = av_packet_alloc();
	AVFrame* frame = av_frame_alloc();
	const auto drain = [&] {
		// One packet may give no frame or several, so frames are taken until the decoder has none
		// ready. The counter is read before it is raised, which numbers the first frame 0.
		while (avcodec_receive_frame(codec, frame) == 0) {
			DecodedFrame decoded;
			Keep(frame, &decoded);
			each(video->frames++, decoded);
		}
	};
	while (av_read_frame(format, packet) >= 0) {
		if (packet->stream_index == index) avcodec_send_packet(codec, packet);
		av_packet_unref(packet);
		drain();
	}
	// A null packet tells the decoder that the input is over. Frames it still holds back, for
	// reordering for instance, come out in the drain that follows; without this the last ones
	// would be lost.
	avcodec_send_packet(codec, nullptr);
	drain();
	av_frame_free(&frame);
	av_packet_free(&packet);
	avcodec_free_context(&codec);
	avformat_close_input(&format);
	return true;
}

std::vector<DecodedFrame> DecodeAll(const std::string& path, DecodedVideo* video, std::string* error) {
	std::vector<DecodedFrame> frames;
	const auto keep = [&](int64_t, const DecodedFrame& f) { frames.push_back(f); };
	// After a failure the list is empty, so a test that checks the number of frames fails too.
	if (!DecodeVideo(path, video, error, keep)) frames.clear();
	return frames;
}

std::string ArchiveDigest(const DecodedFrame& frame) {
	// The palette's 8-bit components are the 6-bit ones widened: the top six
	// bits are the originals.
	DacEntry palette[256];
	for (int i = 0; i < 256; i++) {
		// at() throws if the frame has no full palette, as with a yuv420p frame. A full red of 255
		// sits in bits 16 to 23; shifted down by 18 and masked it is 63 again.
		const uint32_t c = frame.colours.at(static_cast<size_t>(i));
		palette[i] = {static_cast<uint8_t>(c >> 18 & 63), static_cast<uint8_t>(c >> 10 & 63),
		              static_cast<uint8_t>(c >> 2 & 63)};
	}
	return I_DigestText(I_PictureDigest(frame.pixels.data(), palette));
}

std::map<int64_t, std::string> ReadDigestLines(const std::string& path) {
	std::map<int64_t, std::string> digests;
	std::ifstream in(path);
	int64_t frame = 0;
	std::string digest;
	while (in >> frame >> digest) digests[frame] = digest;
	return digests;
}

std::map<std::string, std::string> Probe(const std::string& path, std::string* error) {
	std::string out;
	// -count_frames makes ffprobe decode the stream, so nb_read_frames is a real count and not the
	// header's claim. The output is one key=value pair per line, split below at the first equals
	// sign.
	const int status = RunCommand({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
	                               "-show_entries",
	                               "stream=codec_name,width,height,pix_fmt,sample_aspect_ratio,display_aspect_"
	                               "ratio,r_frame_rate,nb_read_frames:format=duration",
	                               "-of", "default=noprint_wrappers=1", path},
	                              error, &out);
	std::map<std::string, std::string> entries;
	if (status != 0) return entries;
	std::istringstream lines(out);
	for (std::string line; std::getline(lines, line);)
		if (const size_t equals = line.find('='); equals != std::string::npos)
			entries[line.substr(0, equals)] = line.substr(equals + 1);
	return entries;
}

// `ok` turns true only at the trailer byte 0x3B. In a file cut short byte() gives -1, which
// matches no block kind, so the walk ends with `ok` false.
GifFile ReadGif(const std::string& path) {
	const std::string bytes = ReadFileText(path);
	GifFile gif;
	size_t at = 0;
	const auto byte = [&]() -> int { return at < bytes.size() ? static_cast<uint8_t>(bytes[at++]) : -1; };
	const auto word = [&] {
		// The low byte is read in a statement of its own because the operands of | have no fixed
		// order of evaluation. Bytes 0x40 0x01 give 320.
		const int low = byte();
		return low | byte() << 8;
	};
	const auto skipBlocks = [&] {
		for (int size = byte(); size > 0; size = byte()) at += static_cast<size_t>(size);
	};
	if (bytes.compare(0, 6, "GIF89a") != 0) return gif;
	at = 6;
	gif.width = word();
	gif.height = word();
	const int flags = byte();
	at += 2;
	gif.globalTable = flags & 0x80;
	// The low three bits n stand for 2^(n+1) colours of three bytes each: n = 7 skips 768 bytes.
	if (gif.globalTable) at += 3u << ((flags & 7) + 1);
	int delay = 0;
	for (;;) {
		const int kind = byte();
		if (kind == 0x3B) break;
		if (kind == 0x21) {
			const int label = byte();
			if (label == 0xF9) {
				at++;  // block size
				byte();
				// The control block comes before its image, so the delay is kept here until the
				// image is reached.
				delay = word();
				at += 2;  // transparent index, terminator
			} else if (label == 0xFF && bytes.compare(at + 1, 11, "NETSCAPE2.0") == 0) {
				at += 12;
				byte();
				byte();
				gif.loops = word();
				at++;
			} else {
				skipBlocks();
			}
		} else if (kind == 0x2C) {
			at += 8;
			const int image = byte();
			gif.localTables.push_back(image & 0x80);
			if (image & 0x80) at += 3u << ((image & 7) + 1);
			at++;  // the minimum code size
			skipBlocks();
			gif.delays.push_back(delay);
		} else {
			return gif;  // not a block a GIF has
		}
	}
	gif.ok = true;
	return gif;
}

double Luma709(uint32_t rgb) {
	const double r = rgb >> 16 & 255, g = rgb >> 8 & 255, b = rgb & 255;
	return 16 + 219 * (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255;
}

double SharePsnr(const std::string& archive, const std::string& video, std::string* error) {
	struct Picture {
		std::vector<uint8_t> pixels;
		DacEntry palette[256];
	};
	std::vector<Picture> pictures;
	DecodedVideo decoded;
	if (!DecodeVideo(archive, &decoded, error, [&](int64_t, const DecodedFrame& frame) {
		    Picture& p = pictures.emplace_back();
		    p.pixels = frame.pixels;
		    for (int i = 0; i < 256; i++) {
			    const uint32_t c = frame.colours[size_t(i)];
			    p.palette[i] = {static_cast<uint8_t>(c >> 18 & 63), static_cast<uint8_t>(c >> 10 & 63),
			                    static_cast<uint8_t>(c >> 2 & 63)};
		    }
	    }))
		return 0;
	std::vector<uint8_t> shown;
	double squares = 0;
	int64_t samples = 0, compared = 0;
	decoded = {};
	if (!DecodeVideo(video, &decoded, error, [&](int64_t i, const DecodedFrame& frame) {
		    // Surplus frames are not compared, but decoded.frames still counts them, so the check
		    // after the loop reports them.
		    if (i >= int64_t(pictures.size())) return;
		    const int pitch = frame.width * 4;
		    if (shown.empty()) {
			    shown.resize(size_t(pitch) * size_t(frame.height));
			    I_LayOutSharePicture(frame.width, frame.height, PictureBytes::Bgra, shown.data(), pitch);
		    }
		    I_DrawSharePicture(pictures[size_t(i)].pixels.data(), pictures[size_t(i)].palette, shown.data(), pitch);
		    const auto* colours = reinterpret_cast<const uint32_t*>(shown.data());
		    for (size_t k = 0; k < frame.pixels.size(); k++) {
			    const double off = Luma709(colours[k]) - frame.pixels[k];
			    squares += off * off;
		    }
		    samples += int64_t(frame.pixels.size());
		    compared++;
	    }))
		return 0;
	if (compared != int64_t(pictures.size()) || decoded.frames != compared) {
		*error = video + " has " + std::to_string(decoded.frames) + " frames, " + archive + " " +
		         std::to_string(pictures.size());
		return 0;
	}
	// The peak is 255. A mean square error of 6.5 gives about 40 dB, and identical luma gives
	// infinity.
	return 10 * std::log10(255.0 * 255.0 / (squares / double(samples)));
}
