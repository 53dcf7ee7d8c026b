// Feeds arbitrary command lines to the option reader: the input split at
// NUL bytes into arguments. A refusal must say why; a command line taken
// must hold only values within their ranges, or the run aborts.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "command_line.h"
#include "i_clock.h"
#include "i_script.h"

namespace {

void Fail(const char* what, const std::string& detail = {}) {
	std::fprintf(stderr, "invariant broken: %s (%s)\n", what, detail.c_str());
	std::abort();
}

bool IsDevice(const std::string& path) {
	struct stat info {};
	return stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

void CheckPath(const char* what, const std::optional<std::string>& path) {
	if (path && path->empty()) Fail(what, "an empty file name");
}

void CheckTaken(const CommandLine& line) {
	const MachineConfig& m = line.machine;
	if (line.fps && (*line.fps < kMinFps || *line.fps > kMaxFps)) Fail("fps out of range", std::to_string(*line.fps));
	if (line.clock && !(*line.clock >= 0 && *line.clock < kSecondsPerDay)) Fail("clock out of range");
	if (m.video.scale && (*m.video.scale < 1 || *m.video.scale > 100)) Fail("scale out of range");
	if (m.maxFrames && (*m.maxFrames < 1 || *m.maxFrames > kMaxFrame)) Fail("frame limit out of range");
	if (line.settingsFps) Fail("a settings file's rate from the command line");
	if (line.configPath && line.noConfig) Fail("--config with --no-config");
	CheckPath("--script", line.scriptPath);
	CheckPath("--record", line.recordPath);
	CheckPath("--frame-digests", line.digestPath);
	CheckPath("--config", line.configPath);
	CheckPath("--shot-dir", m.shotDir);
	for (const ShotRequest& shot : line.shots) {
		if (shot.frame < 1 || shot.frame > kMaxFrame) Fail("shot frame out of range", std::to_string(shot.frame));
		if (shot.path.size() < 5 || shot.path.compare(shot.path.size() - 4, 4, ".png") != 0)
			Fail("shot without a .png name", shot.path);
	}
	// One file for one job: no two of them are even spelled alike, but for a
	// device, which keeps nothing.
	std::vector<std::string> files;
	for (const auto& path : {line.scriptPath, line.recordPath, line.digestPath})
		if (path) files.push_back(*path);
	for (const ShotRequest& shot : line.shots) files.push_back(shot.path);
	for (size_t i = 0; i < files.size(); i++)
		for (size_t j = i + 1; j < files.size(); j++)
			if (files[i] == files[j] && !IsDevice(files[i])) Fail("one file named twice", files[i]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
	std::vector<std::string> args;
	std::string arg;
	for (size_t i = 0; i < size; i++) {
		if (data[i] != 0) {
			arg += static_cast<char>(data[i]);
			continue;
		}
		args.push_back(arg);
		arg.clear();
	}
	if (!arg.empty()) args.push_back(arg);
	CommandLine line;
	std::string error;
	if (!ParseCommandLine(args, &line, &error)) {
		if (error.empty()) Fail("refusal without a message");
		return 0;
	}
	CheckTaken(line);
	return 0;
}
