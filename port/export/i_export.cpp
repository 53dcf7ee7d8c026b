// The export's file and its progress line; the writers fill the file
// (i_export_writer.h).
#include "i_export.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "i_export_writer.h"
#include "i_file.h"

namespace {

// The progress line is redrawn at most this often.
constexpr auto kProgressEvery = std::chrono::milliseconds(250);

using Clock = std::chrono::steady_clock;

ExportConfig config;
const ExportWriter* writer = nullptr;
BesideFile file;
int64_t exported = 0;
bool progress = false;
Clock::time_point started, shownAt;
size_t shownLength = 0;

void ShowProgress(bool last) {
	if (!progress) return;
	const Clock::time_point now = Clock::now();
	if (!last && now - shownAt < kProgressEvery) return;
	shownAt = now;
	const double seconds = std::chrono::duration<double>(now - started).count();
	// The run may end before the frame expected (a game over): the last
	// line says how many there were.
	const std::optional<int64_t> total = last ? std::optional<int64_t>(exported) : config.frames;
	std::string line = "braxomel: " + config.path + ": " + I_ExportProgressText(exported, total, seconds, config.fps);
	const size_t length = line.size();
	// Spaces over what is left of a longer line before.
	if (length < shownLength) line.append(shownLength - length, ' ');
	shownLength = length;
	std::fprintf(stderr, "\r%s%s", line.c_str(), last ? "\n" : "");
	std::fflush(stderr);
}

bool Fail(const std::string& why, std::string* error) {
	*error = I_CannotWrite(config.path, why);
	I_AbandonExport();
	return false;
}

std::string TimeText(double seconds) {
	const auto whole = static_cast<int64_t>(std::ceil(seconds));
	char text[32];
	if (whole >= 3600)
		std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(whole / 3600),
		              static_cast<long long>(whole / 60 % 60), static_cast<long long>(whole % 60));
	else
		std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(whole / 60),
		              static_cast<long long>(whole % 60));
	return text;
}

}  // namespace

bool I_OpenExport(const ExportConfig& newConfig, std::string* error) {
	I_AbandonExport();
	config = newConfig;
	exported = 0;
	writer = &I_ExportWriter(config.format);
	if (writer->writesFile && !I_OpenBeside(config.path, &file, error)) {
		writer = nullptr;
		return false;
	}
	std::string why;
	// A writer may open its file again by name (the MP4's index moved to its
	// front).
	const std::string name = writer->writesFile ? I_BesideName(file) : config.path;
	if (!writer->open(config, writer->writesFile ? file.fd : -1, name, &why)) return Fail(why, error);
	progress = config.progress && !writer->tellsProgress && isatty(STDERR_FILENO);
	started = Clock::now();
	shownAt = started - kProgressEvery;
	shownLength = 0;
	return true;
}

bool I_ExportOpen() { return writer != nullptr; }

bool I_ExportFrame(const uint8_t* pixels, const DacEntry* palette, std::string* error) {
	if (!writer) return Fail("no export is open", error);
	std::string why;
	if (!writer->frame(pixels, palette, &why)) return Fail(why, error);
	exported++;
	ShowProgress(false);
	return true;
}

int64_t I_ExportedFrames() { return exported; }

bool I_FinishExport(std::string* error) {
	if (!writer) return Fail("no export is open", error);
	std::string why;
	if (!writer->finish(&why)) return Fail(why, error);
	ShowProgress(true);
	progress = false;
	const bool written = writer->writesFile;
	writer->close();
	writer = nullptr;
	return !written || I_CommitBeside(&file, error);
}

void I_AbandonExport() {
	if (progress && shownLength) std::fputc('\n', stderr);
	progress = false;
	if (writer) writer->close();
	writer = nullptr;
	I_DiscardBeside(&file);
}

std::string I_ExportProgressText(int64_t done, std::optional<int64_t> total, double seconds, int fps) {
	std::string text = "frame " + std::to_string(done);
	const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
	if (total && *total > 0) {
		const int64_t percent = std::min<int64_t>(100, done * 100 / *total);
		text += " of " + std::to_string(*total) + " (" + std::to_string(percent) + " %)";
	}
	if (rate <= 0) return text;
	char speed[32];
	std::snprintf(speed, sizeof speed, "%.1fx real time", rate / fps);
	text += std::string(", ") + speed;
	if (total && *total > done) text += ", " + TimeText(static_cast<double>(*total - done) / rate) + " left";
	return text;
}
