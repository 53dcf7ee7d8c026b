// The videos for sharing against the ffmpeg command line, and what their
// clips weigh. Both take the frames of recorded games, played in-process.
//
// BM_ShareAgainstFfmpeg/FORMAT: 10 s of a golden game exported at the
// sharing default, then the same frames (the picture for sharing, bgra)
// piped into `ffmpeg` with the same settings and its default threads, side
// by side in each iteration. The time is the export's; ratio is its time
// over the command line's (the target: at most 1), and cores what each
// used on average: processor seconds over seconds on the wall.
//
// BM_ShareClip/CLIP/FORMAT/QUALITY: 30 s of each golden game (frames 700
// to 1749) and the last 30 s of the hostile script (tests/clips), exported
// once: MB is the file's size in millions of bytes, psnr_y the luma PSNR
// against the exact frames as the encoder takes them (measured by ffmpeg's
// psnr filter). The figures of the documentation's table. Slow: run them
// alone, --benchmark_filter=BM_ShareClip.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "i_export.h"
#include "i_export_picture.h"
#include "i_script.h"
#include "i_system.h"
#include "main_sequence.h"
#include "rules/game_state.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Picture {
	std::vector<uint8_t> pixels;
	std::array<DacEntry, 256> palette;
};

struct Clip {
	int fps = kDefaultFps;
	std::vector<Picture> pictures;
};

// The frames from..to of a script, played headless; from 0: its last 30 s,
// up to the frame before its end.
Clip Play(const std::string& name, int64_t from, int64_t to) {
	Script script;
	std::string error;
	if (!I_LoadScript(std::string(BRAXOMEL_SOURCE_DIR) + "/tests/" + name, &script, &error)) {
		std::fprintf(stderr, "share bench: %s\n", error.c_str());
		std::abort();
	}
	if (!from) {
		to = *script.end - 1;
		from = to - 30 * script.fps.value_or(kDefaultFps) + 1;
	}
	MachineConfig config;
	config.headless = true;
	config.script = script;
	config.startClock = script.clock;
	config.fps = script.fps.value_or(kDefaultFps);
	config.maxFrames = to;
	static Clip clip;  // the sink's, as a sink's state is its room's
	static int64_t first;
	clip = Clip{};
	clip.fps = config.fps;
	first = from;
	FrameSink keep;
	keep.frame = [](const ShownFrame& frame, std::string*) {
		if (frame.frame < first) return true;
		Picture& p = clip.pictures.emplace_back();
		p.pixels.assign(frame.shownPixels, frame.shownPixels + kScreenW * kScreenH);
		std::memcpy(p.palette.data(), frame.shownPalette, sizeof p.palette);
		return true;
	};
	if (!I_StartMachine(config, {keep}, &error)) std::abort();
	ResetGameState();
	try {
		MainSequence();
	} catch (const ProgramEnd&) {
	}
	return clip;
}

const Clip& Golden(int size) {
	static std::map<int, Clip> clips;
	if (!clips.count(size)) clips[size] = Play("golden/size" + std::to_string(size) + ".txt", 700, 1749);
	return clips[size];
}

const Clip& Hostile() {
	static const Clip clip = Play("clips/hostile.txt", 0, 0);
	return clip;
}

double ProcessorSeconds(int who) {
	rusage usage{};
	getrusage(who, &usage);
	return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
	       double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::string TempPath(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

// Exports the clip: seconds on the wall and processor seconds.
bool Export(const Clip& clip, const std::string& path, ExportQuality quality, double* wall, double* processor,
            std::string* error) {
	ExportFormat format{};
	I_ExportFormatOf(path, &format);
	ExportConfig config{path, format, 0, 0, clip.fps, {}, false};
	config.quality = quality;
	I_DefaultExportSize(format, quality, &config.width, &config.height);
	const double before = ProcessorSeconds(RUSAGE_SELF);
	const auto start = Clock::now();
	bool ok = I_OpenExport(config, error);
	for (size_t i = 0; ok && i < clip.pictures.size(); i++)
		ok = I_ExportFrame(clip.pictures[i].pixels.data(), clip.pictures[i].palette.data(), error);
	ok = ok && I_FinishExport(error);
	*wall = std::chrono::duration<double>(Clock::now() - start).count();
	*processor = ProcessorSeconds(RUSAGE_SELF) - before;
	return ok;
}

// The command line's arguments for the raw frames on its standard input.
std::vector<std::string> RawInput(int width, int height, int fps) {
	return {"ffmpeg", "-hide_banner", "-y", "-f", "rawvideo", "-pix_fmt", "bgra", "-s",
	        std::to_string(width) + "x" + std::to_string(height), "-r", std::to_string(fps), "-i", "pipe:0"};
}
const char* const kColours = "out_color_matrix=bt709:out_range=tv:flags=neighbor";

// The same export as ffmpeg's command line takes it: its settings.
std::vector<std::string> FfmpegExport(ExportFormat format, ExportQuality quality, int fps, const std::string& out) {
	const ShareSettings& s = I_ShareSettings(format, quality);
	std::vector<std::string> args = RawInput(s.width, s.height, fps);
	const std::vector<std::string> common{"-vf", std::string("scale=") + kColours, "-pix_fmt", "yuv420p",
	                                      "-color_range", "tv", "-colorspace", "bt709", "-color_primaries",
	                                      "bt709", "-color_trc", "bt709", "-g",
	                                      std::to_string(kShareKeyFrameSeconds * fps), "-crf",
	                                      std::to_string(s.crf)};
	args.insert(args.end(), common.begin(), common.end());
	const std::string kbps = std::to_string(s.kbps) + "k";
	if (format == ExportFormat::Mp4)
		args.insert(args.end(), {"-c:v", "libx264", "-preset", s.speed, "-movflags", "+faststart"});
	else
		args.insert(args.end(), {"-c:v", "libvpx-vp9", "-deadline", "good", "-cpu-used", s.speed, "-row-mt", "1",
		                         "-b:v", kbps});
	if (format == ExportFormat::Mp4 && s.kbps)
		args.insert(args.end(), {"-maxrate", kbps, "-bufsize", std::to_string(s.bufferKbits) + "k"});
	args.push_back(out);
	return args;
}

// Runs the command with the clip's picture for sharing on its standard
// input, its standard error into errors: seconds on the wall and its
// processor seconds; false when it failed.
bool Pipe(const std::vector<std::string>& command, const Clip& clip, int width, int height, const std::string& errors,
          double* wall, double* processor) {
	int pipeFds[2];
	if (pipe(pipeFds) != 0) return false;
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_adddup2(&actions, pipeFds[0], 0);
	posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
	posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
	std::vector<char*> argv;
	for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
	argv.push_back(nullptr);
	pid_t pid = 0;
	const auto start = Clock::now();
	const int spawned = posix_spawnp(&pid, "ffmpeg", &actions, nullptr, argv.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	close(pipeFds[0]);
	bool written = spawned == 0;
	const int pitch = width * 4;
	std::vector<uint8_t> frame(size_t(pitch) * size_t(height));
	I_LayOutSharePicture(width, height, PictureBytes::Bgra, frame.data(), pitch);
	for (size_t i = 0; written && i < clip.pictures.size(); i++) {
		I_DrawSharePicture(clip.pictures[i].pixels.data(), clip.pictures[i].palette.data(), frame.data(), pitch);
		for (size_t at = 0; written && at < frame.size();) {
			const ssize_t put = write(pipeFds[1], frame.data() + at, frame.size() - at);
			written = put > 0;
			at += written ? size_t(put) : 0;
		}
	}
	close(pipeFds[1]);
	if (spawned != 0) return false;
	int status = 0;
	rusage usage{};
	wait4(pid, &status, 0, &usage);
	*wall = std::chrono::duration<double>(Clock::now() - start).count();
	*processor = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
	             double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
	return written && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_ShareAgainstFfmpeg(benchmark::State& state, ExportFormat format) {
	Clip clip = Golden(5);
	clip.pictures.resize(size_t(10 * clip.fps));
	const std::string ours = TempPath(format == ExportFormat::Mp4 ? "braxomel-bench.mp4" : "braxomel-bench.webm");
	const std::string theirs = TempPath(format == ExportFormat::Mp4 ? "braxomel-cli.mp4" : "braxomel-cli.webm");
	const std::string errors = TempPath("braxomel-cli.err");
	const ShareSettings& s = I_ShareSettings(format, ExportQuality::Share);
	double oursWall = 0, oursProcessor = 0, theirWall = 0, theirProcessor = 0;
	for (auto _ : state) {
		double wall = 0, processor = 0;
		std::string error;
		if (!Export(clip, ours, ExportQuality::Share, &wall, &processor, &error)) {
			state.SkipWithError(error.c_str());
			break;
		}
		state.SetIterationTime(wall);
		oursWall += wall;
		oursProcessor += processor;
		if (!Pipe(FfmpegExport(format, ExportQuality::Share, clip.fps, theirs), clip, s.width, s.height, errors,
		          &wall, &processor)) {
			state.SkipWithError(("ffmpeg failed: see " + errors).c_str());
			break;
		}
		theirWall += wall;
		theirProcessor += processor;
	}
	state.counters["ratio"] = oursWall / theirWall;
	state.counters["cores"] = oursProcessor / oursWall;
	state.counters["ffmpeg_cores"] = theirProcessor / theirWall;
	state.counters["x_real_time"] = double(state.iterations()) * 10 / oursWall;
	state.counters["ffmpeg_x_real_time"] = double(state.iterations()) * 10 / theirWall;
	std::error_code ignored;
	for (const std::string& path : {ours, theirs, errors}) std::filesystem::remove(path, ignored);
}
BENCHMARK_CAPTURE(BM_ShareAgainstFfmpeg, mp4, ExportFormat::Mp4)->Unit(benchmark::kSecond)->UseManualTime();
BENCHMARK_CAPTURE(BM_ShareAgainstFfmpeg, webm, ExportFormat::WebM)->Unit(benchmark::kSecond)->UseManualTime();

// ffmpeg's luma PSNR of the video against the clip's exact pictures.
double Psnr(const std::string& video, const Clip& clip, int width, int height) {
	const std::string errors = TempPath("braxomel-psnr.err");
	const std::string rate = std::to_string(clip.fps);
	std::vector<std::string> command{"ffmpeg", "-hide_banner", "-i", video};
	const std::vector<std::string> raw = RawInput(width, height, clip.fps);
	command.insert(command.end(), raw.begin() + 3, raw.end());
	// Both counted in frames: the WebM's times are in milliseconds.
	command.insert(command.end(), {"-lavfi", "[0]settb=1/" + rate + ",setpts=N[e];[1]settb=1/" + rate +
	                                             ",setpts=N,scale=" + kColours + ",format=yuv420p[r];[e][r]psnr",
	                               "-f", "null", "-"});
	double wall = 0, processor = 0;
	if (!Pipe(command, clip, width, height, errors, &wall, &processor)) return 0;
	std::ifstream in(errors);
	std::stringstream text;
	text << in.rdbuf();
	const std::string log = text.str();
	const size_t at = log.rfind("PSNR y:");
	std::filesystem::remove(errors);
	return at == std::string::npos ? 0 : std::atof(log.c_str() + at + 7);
}

void BM_ShareClip(benchmark::State& state, int game, ExportFormat format, ExportQuality quality) {
	const Clip& clip = game < 0 ? Hostile() : Golden(game);
	const std::string path = TempPath(format == ExportFormat::Mp4 ? "braxomel-clip.mp4" : "braxomel-clip.webm");
	double wall = 0, processor = 0;
	for (auto _ : state) {
		std::string error;
		if (!Export(clip, path, quality, &wall, &processor, &error)) {
			state.SkipWithError(error.c_str());
			return;
		}
		state.SetIterationTime(wall);
	}
	const ShareSettings& s = I_ShareSettings(format, quality);
	const double seconds = double(clip.pictures.size()) / clip.fps;
	state.counters["MB"] = double(std::filesystem::file_size(path)) / 1e6;
	state.counters["MB_per_30s"] = state.counters["MB"] * 30 / seconds;
	state.counters["psnr_y"] = Psnr(path, clip, s.width, s.height);
	state.counters["x_real_time"] = seconds / wall;
	state.counters["cores"] = processor / wall;
	std::filesystem::remove(path);
}

void ShareClips() {
	const struct {
		const char* name;
		ExportFormat format;
		ExportQuality quality;
	} kinds[] = {
	    {"mp4/share", ExportFormat::Mp4, ExportQuality::Share},
	    {"webm/share", ExportFormat::WebM, ExportQuality::Share},
	    {"mp4/high", ExportFormat::Mp4, ExportQuality::High},
	    {"webm/high", ExportFormat::WebM, ExportQuality::High},
	};
	for (const auto& kind : kinds)
		for (int game = -1; game <= 5; game++) {
			const std::string clip = game < 0 ? "hostile" : "size" + std::to_string(game);
			benchmark::RegisterBenchmark(("BM_ShareClip/" + clip + "/" + kind.name).c_str(), BM_ShareClip, game,
			                             kind.format, kind.quality)
			    ->Unit(benchmark::kSecond)
			    ->UseManualTime()
			    ->Iterations(1)
			    ->Repetitions(1);
		}
}
[[maybe_unused]] const int registered = (ShareClips(), 0);

}  // namespace
