// The export through FFmpeg's containers and codecs.
//
// The archive (.avi, .mkv) is ZMBV: it takes the 8-bit indices and the
// palette as they are, carries the palette inside its own stream (whole in
// key frames, as the change since the last frame otherwise), and codes a
// frame as the blocks that moved or changed since the last one, deflated
// in one stream from key frame to key frame. The same stream goes in
// either container; the pixels are tagged 5:6 so players show it 4:3.
//
// The videos for sharing (.mp4 H.264, .webm VP9) are the picture as the
// window shows it (i_export_av_picture.cpp), at a constant rate.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "i_export_av.h"
#include "i_export_writer.h"
#include "i_file.h"
#include "vid_scale.h"

namespace {

constexpr int kIoBufferBytes = 1 << 16;

AVFormatContext* format = nullptr;
AVCodecContext* codec = nullptr;
AVStream* stream = nullptr;
AVFrame* input = nullptr;  // what the encoder takes: pal8, or yuv420p
AVPacket* packet = nullptr;
int fd = -1;
int writeErrno = 0;  // the reason of the last write or seek the file refused
std::mutex logLock;   // the encoders' threads log too
std::string lastLog;  // FFmpeg's last complaint, for a refusal with no errno
int64_t nextPts = 0;

// FFmpeg's messages would interleave with the program's own; the last
// error is kept to explain a refusal.
void KeepLog(void*, int level, const char* text, va_list args) {
	if (level > AV_LOG_ERROR) return;
	char line[512];
	std::vsnprintf(line, sizeof line, text, args);
	const std::lock_guard<std::mutex> hold(logLock);
	lastLog = line;
	while (!lastLog.empty() && (lastLog.back() == '\n' || lastLog.back() == '.')) lastLog.pop_back();
}

int WriteBytes(void*, uint8_t* data, int size) {
	if (I_WriteAll(fd, data, static_cast<size_t>(size))) return size;
	writeErrno = errno;
	return AVERROR(errno);
}

int64_t SeekTo(void*, int64_t offset, int whence) {
	if (whence & AVSEEK_SIZE) {
		struct stat file {};
		return fstat(fd, &file) == 0 ? file.st_size : AVERROR(errno);
	}
	const off_t at = lseek(fd, offset, whence & ~AVSEEK_FORCE);
	if (at >= 0) return at;
	writeErrno = errno;
	return AVERROR(errno);
}

// Why an FFmpeg call failed: the file's refusal, FFmpeg's own words, or
// the error code's.
bool Refused(const char* what, int code, std::string* why) {
	if (writeErrno) {
		*why = std::strerror(writeErrno);
	} else {
		char text[AV_ERROR_MAX_STRING_SIZE];
		av_strerror(code, text, sizeof text);
		const std::lock_guard<std::mutex> hold(logLock);
		*why = std::string(what) + ": " + (lastLog.empty() ? text : lastLog);
	}
	return false;
}

const char* EncoderName(ExportFormat f) {
	return f == ExportFormat::Mp4 ? "libx264" : f == ExportFormat::WebM ? "libvpx-vp9" : "zmbv";
}

// The encoder's settings. The archive has a key frame every ten seconds: a
// player that seeks decodes at most that far. For sharing, the quality's
// (i_export_options.cpp), and as many threads as the encoder finds useful
// on this machine, as the ffmpeg command line leaves it to choose.
void Settings(const ExportConfig& config, AVDictionary** options) {
	codec->width = config.width;
	codec->height = config.height;
	codec->time_base = AVRational{1, config.fps};
	codec->framerate = AVRational{config.fps, 1};
	if (!I_IsSharingFormat(config.format)) {
		codec->pix_fmt = AV_PIX_FMT_PAL8;
		codec->keyint_min = 10 * config.fps;  // ZMBV's key frame interval
		codec->sample_aspect_ratio = AVRational{5, 6};
		return;
	}
	const ShareSettings& settings = I_ShareSettings(config.format, config.quality);
	codec->pix_fmt = AV_PIX_FMT_YUV420P;
	codec->sample_aspect_ratio = AVRational{1, 1};
	codec->color_range = AVCOL_RANGE_MPEG;
	codec->colorspace = AVCOL_SPC_BT709;
	codec->color_primaries = AVCOL_PRI_BT709;
	codec->color_trc = AVCOL_TRC_BT709;
	codec->gop_size = kShareKeyFrameSeconds * config.fps;
	codec->thread_count = 0;
	const std::string crf = std::to_string(settings.crf);
	av_dict_set(options, "crf", crf.c_str(), 0);
	if (config.format == ExportFormat::Mp4) {
		av_dict_set(options, "preset", settings.speed, 0);
		codec->rc_max_rate = int64_t{settings.kbps} * 1000;
		codec->rc_buffer_size = settings.bufferKbits * 1000;
	} else {
		av_dict_set(options, "deadline", "good", 0);
		av_dict_set(options, "cpu-used", settings.speed, 0);
		codec->bit_rate = int64_t{settings.kbps} * 1000;  // 0 with a crf: the quality alone
		av_dict_set(options, "row-mt", "1", 0);
	}
}

bool OpenEncoder(const ExportConfig& config, std::string* why) {
	const AVCodec* encoder = avcodec_find_encoder_by_name(EncoderName(config.format));
	if (!encoder) {
		*why = std::string("this FFmpeg has no ") + EncoderName(config.format) + " encoder";
		return false;
	}
	codec = avcodec_alloc_context3(encoder);
	AVDictionary* options = nullptr;
	Settings(config, &options);
	if (format->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
	const int opened = avcodec_open2(codec, encoder, &options);
	av_dict_free(&options);
	if (opened < 0) return Refused(encoder->name, opened, why);
	return true;
}

// The encoder's input, and for sharing the picture that fills it.
bool OpenFrames(const ExportConfig& config, std::string* why) {
	input = av_frame_alloc();
	input->format = codec->pix_fmt;
	input->width = codec->width;
	input->height = codec->height;
	if (const int got = av_frame_get_buffer(input, 0); got < 0) return Refused("frame", got, why);
	return !I_IsSharingFormat(config.format) || I_OpenSharePicture(config.width, config.height, why);
}

// Hands the frame (nullptr: the end) to the encoder and writes what comes
// out.
bool Encode(const AVFrame* frame, std::string* why) {
	const int sent = avcodec_send_frame(codec, frame);
	if (sent < 0) return Refused(codec->codec->name, sent, why);
	for (;;) {
		const int got = avcodec_receive_packet(codec, packet);
		if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
		if (got < 0) return Refused(codec->codec->name, got, why);
		packet->duration = 1;  // one frame, so the last one counts in the length too
		av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
		packet->stream_index = stream->index;
		const int written = av_interleaved_write_frame(format, packet);
		if (written < 0) return Refused("muxer", written, why);
	}
}

void Close();

bool Open(const ExportConfig& config, int file, const std::string& path, std::string* why) {
	Close();
	av_log_set_callback(KeepLog);
	fd = file;
	const char* muxer = config.format == ExportFormat::Avi        ? "avi"
	                    : config.format == ExportFormat::Matroska ? "matroska"
	                    : config.format == ExportFormat::Mp4      ? "mp4"
	                                                              : "webm";
	// The name is the one the MP4 muxer reads the file back by, to move
	// its index to the front.
	if (const int made = avformat_alloc_output_context2(&format, nullptr, muxer, ("file:" + path).c_str());
	    made < 0)
		return Refused(muxer, made, why);
	auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
	format->pb = avio_alloc_context(buffer, kIoBufferBytes, 1, nullptr, nullptr, WriteBytes, SeekTo);
	format->flags |= AVFMT_FLAG_CUSTOM_IO;
	if (!OpenEncoder(config, why)) return false;
	stream = avformat_new_stream(format, nullptr);
	avcodec_parameters_from_context(stream->codecpar, codec);
	stream->time_base = codec->time_base;
	stream->avg_frame_rate = codec->framerate;
	stream->sample_aspect_ratio = codec->sample_aspect_ratio;
	packet = av_packet_alloc();
	AVDictionary* options = nullptr;
	// Moves the index to the front: a page or a phone can start playing it
	// before all of it has come.
	if (config.format == ExportFormat::Mp4) av_dict_set(&options, "movflags", "+faststart", 0);
	const int header = avformat_write_header(format, &options);
	av_dict_free(&options);
	if (header < 0) return Refused(muxer, header, why);
	return OpenFrames(config, why);
}

bool Frame(const uint8_t* pixels, const DacEntry* palette, std::string* why) {
	if (const int made = av_frame_make_writable(input); made < 0) return Refused("frame", made, why);
	if (codec->pix_fmt == AV_PIX_FMT_PAL8) {
		for (int y = 0; y < kScreenH; y++)
			std::memcpy(input->data[0] + y * input->linesize[0], pixels + y * kScreenW, kScreenW);
		VID_ExpandPalette(palette, reinterpret_cast<uint32_t*>(input->data[1]));
	} else if (!I_SharePicture(pixels, palette, input, why)) {
		return false;
	}
	input->pts = nextPts++;
	return Encode(input, why);
}

bool Finish(std::string* why) {
	if (!Encode(nullptr, why)) return false;
	const int trailer = av_write_trailer(format);
	if (trailer < 0) return Refused("muxer", trailer, why);
	avio_flush(format->pb);
	if (format->pb->error < 0) return Refused("muxer", format->pb->error, why);
	return true;
}

void Close() {
	avcodec_free_context(&codec);
	av_frame_free(&input);
	I_CloseSharePicture();
	av_packet_free(&packet);
	if (format) {
		if (format->pb) av_freep(&format->pb->buffer);
		avio_context_free(&format->pb);
		avformat_free_context(format);
		format = nullptr;
	}
	stream = nullptr;
	fd = -1;
	writeErrno = 0;
	nextPts = 0;
	av_log_set_callback(av_log_default_callback);
	const std::lock_guard<std::mutex> hold(logLock);
	lastLog.clear();
}

}  // namespace

const ExportWriter& I_ExportWriter(ExportFormat format) {
	static const ExportWriter video{Open, Frame, Finish, Close};
	return format == ExportFormat::Gif ? I_GifWriter() : video;
}
