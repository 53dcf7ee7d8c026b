// The progress line on a terminal, redrawn in place on standard error. In
// the page there is none: its writers tell the page of every frame
// (i_export_web.cpp).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "i_export_writer.h"

namespace {

// The line is redrawn at most this often.
constexpr auto kProgressEvery = std::chrono::milliseconds(250);

using Clock = std::chrono::steady_clock;

ExportConfig config;
bool shown = false;
Clock::time_point started, shownAt;
size_t shownLength = 0;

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

void I_StartExportProgress(const ExportConfig& newConfig) {
	config = newConfig;
	shown = config.progress && isatty(STDERR_FILENO);
	started = Clock::now();
	shownAt = started - kProgressEvery;
	shownLength = 0;
}

void I_ShowExportProgress(int64_t done, bool last) {
	if (!shown) return;
	const Clock::time_point now = Clock::now();
	if (!last && now - shownAt < kProgressEvery) return;
	shownAt = now;
	const double seconds = std::chrono::duration<double>(now - started).count();
	// The run may end before the frame expected (a game over): the last
	// line says how many there were.
	const std::optional<int64_t> total = last ? std::optional<int64_t>(done) : config.frames;
	std::string line = "braxomel: " + config.path + ": " + I_ExportProgressText(done, total, seconds, config.fps);
	const size_t length = line.size();
	// Spaces over what is left of a longer line before.
	if (length < shownLength) line.append(shownLength - length, ' ');
	shownLength = length;
	std::fprintf(stderr, "\r%s%s", line.c_str(), last ? "\n" : "");
	std::fflush(stderr);
	if (last) shown = false;
}

void I_EndExportProgress() {
	if (shown && shownLength) std::fputc('\n', stderr);
	shown = false;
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
