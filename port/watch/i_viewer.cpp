/*
 * Keeps the state of one viewing in file-wide variables and turns keys into commands for the run.
 * Pausing and speed change here at once, but a seek or a take over is only returned: the caller
 * carries it out and reports back through I_ViewerSeek, I_ViewerArrived and I_ViewerEnded.
 * I_StartViewer must come first, since it sets the frame rate and end that seeks and the bar are
 * worked out from.
 */
#include "i_viewer.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* kSpeedNames[kViewerSpeeds] = {"1/4", "1/2", "1", "2", "4", "8", "16", "max"};
constexpr double kSpeedPaces[kViewerSpeeds] = {0.25, 0.5, 1, 2, 4, 8, 16, 0};
constexpr auto kBarShown = std::chrono::seconds(2);

bool viewing = false;
int fps = 35;
std::optional<int64_t> endFrame;
bool paused = false;
int speed = kNormalSpeed;
std::optional<int64_t> target;
SteadyClock::time_point barUntil;
std::optional<int64_t> endShown;  // the run ended by itself, showing this frame last

// The last frame a seek may reach: the one the run ended on, once it has;
// before, the one before the recording's end line, where the run ends
// (the game may end by itself in that frame's work).
int64_t LastFrame() {
	if (endShown) return *endShown;
	// An end line at frame 1 still gives 1, so the range Seek clamps to is not empty. INT64_MAX
	// stands for no known end.
	return endFrame ? std::max<int64_t>(1, *endFrame - 1) : INT64_MAX;
}

// Only builds the command; target stays as it was until I_ViewerSeek.
ViewerCommand Seek(int64_t frame) {
	return {ViewerAsk::kSeek, std::clamp<int64_t>(frame, 1, LastFrame())};
}

// "mm:ss" of game time (hours as minutes past 59).
std::string Clock(int64_t frame) {
	// At 35 frames a second, frame 4200 is 120 seconds: "02:00".
	const int64_t seconds = frame / fps;
	char text[32];
	std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(seconds / 60),
	              static_cast<long long>(seconds % 60));
	return text;
}

}  // namespace

const char* I_ViewerSpeedName(int index) { return kSpeedNames[std::clamp(index, 0, kFastestSpeed)]; }

bool I_ViewerSpeedNamed(std::string_view name, int* index) {
	for (int i = 0; i < kViewerSpeeds; i++)
		if (name == kSpeedNames[i]) {
			*index = i;
			return true;
		}
	return false;
}

void I_StartViewer(const ViewerStart& start, int framesPerSecond, std::optional<int64_t> end) {
	viewing = true;
	fps = framesPerSecond;
	endFrame = end;
	paused = start.paused;
	speed = std::clamp(start.speed, 0, kFastestSpeed);
	target.reset();
	endShown.reset();
	// Needs endFrame set and endShown cleared above, as LastFrame reads both. Frame 1 needs no
	// seek, so it leaves target unset.
	if (start.frame && *start.frame > 1) target = std::min(*start.frame, LastFrame());
	barUntil = {};
}

void I_StopViewer() {
	viewing = false;
	paused = false;
	target.reset();
}

bool I_Viewing() { return viewing; }

ViewerCommand I_ViewerPauseKey(SteadyClock::time_point now) {
	barUntil = now + kBarShown;
	// Once endShown is set this gives true whatever paused was.
	paused = !paused || endShown;  // nothing plays on from the end
	return {};
}

ViewerCommand I_ViewerGoTo(int64_t frame, SteadyClock::time_point now) {
	barUntil = now + kBarShown;
	return Seek(frame);
}

void I_ViewerSetSpeed(int chosen, SteadyClock::time_point now) {
	barUntil = now + kBarShown;
	speed = std::clamp(chosen, 0, kFastestSpeed);
}

ViewerCommand I_ViewerKey(KeyCode key, int64_t frame, SteadyClock::time_point now) {
	const int64_t seconds = fps;
	const char c = static_cast<char>(key.ch);
	// Keys without a character are told apart by scan code.
	if (key.ch == 0) {
		barUntil = now + kBarShown;
		switch (key.scan) {
		case Scan::Left: return Seek(frame - 5 * seconds);
		case Scan::Right: return Seek(frame + 5 * seconds);
		case Scan::Home: return Seek(1);
		case Scan::End:
			// The end itself would end the run: the last frame before it.
			paused = true;
			// With no known end it asks for the frame it was given, so the key just pauses.
			return Seek(LastFrame() == INT64_MAX ? frame : LastFrame());
		default: return {};
		}
	}
	if (c == ' ' || c == 'k' || c == 'K' || c == 'p' || c == 'P') return I_ViewerPauseKey(now);
	barUntil = now + kBarShown;
	if (c >= '0' && c <= '9') {
		if (!endFrame) return {};
		// Multiplied before dividing to keep the remainder: with an end at 1005, '5' gives 5025 /
		// 10 = 502, not 500. '0' gives 0, which Seek raises to 1.
		return Seek((c - '0') * *endFrame / 10);
	}
	switch (c) {
	case '.': return paused ? Seek(frame + 1) : ViewerCommand{};
	case ',': return paused ? Seek(frame - 1) : ViewerCommand{};
	case 'j':
	case 'J': return Seek(frame - 10 * seconds);
	case 'l':
	case 'L': return Seek(frame + 10 * seconds);
	case '>': speed = std::min(speed + 1, kFastestSpeed); return {};
	case '<': speed = std::max(speed - 1, 0); return {};
	case 't':
	// After the end there is no game left to hand over.
	case 'T': return endShown ? ViewerCommand{} : ViewerCommand{ViewerAsk::kTakeOver, frame};
	default: return {};
	}
}

bool I_ViewerPaused() { return viewing && paused; }
double I_ViewerPace() { return viewing ? kSpeedPaces[speed] : 1.0; }
std::optional<int64_t> I_ViewerTarget() { return target; }
std::optional<int64_t> I_ViewerLastFrame() {
	return LastFrame() == INT64_MAX ? std::nullopt : std::optional<int64_t>(LastFrame());
}
void I_ViewerSeek(int64_t frame) { target = frame; }
void I_ViewerArrived() { target.reset(); }

// With target cleared and paused set, I_WatchWhilePaused keeps polling until a seek sets a target.
void I_ViewerEnded(int64_t frame) {
	target.reset();
	endShown = frame;
	paused = true;
}

ViewerStart I_ViewerResume(int64_t frame) { return {frame, paused, speed}; }

PortView::Bar I_ViewerBar(int64_t frame, SteadyClock::time_point now, std::optional<double> seeking) {
	if (!viewing || (!paused && !seeking && now >= barUntil)) return {};
	PortView::Bar bar;
	// Without an end line the frame is its own length, so the bar stands full.
	const int64_t length = endFrame ? *endFrame : frame;
	bar.position = length > 0 ? std::clamp(static_cast<double>(frame) / static_cast<double>(length), 0.0, 1.0) : 0.0;
	// Needs target set, as it is dereferenced for the text. The percentage is cut, not rounded:
	// 0.999 shows 99%.
	if (seeking) {
		char percent[32];
		std::snprintf(percent, sizeof percent, "going to %s  %d%%", Clock(*target).c_str(),
		              static_cast<int>(*seeking * 100));
		bar.text = percent;
		bar.position = *seeking;
		return bar;
	}
	const std::string pace = speed == kFastestSpeed ? "max" : std::string(I_ViewerSpeedName(speed)) + "x";
	bar.text = Clock(frame) + " / " + Clock(length) + "  " + pace + "  " + (paused ? "paused" : "playing");
	return bar;
}

PortView::Watch I_ViewerWatch(int64_t frame) {
	if (!viewing) return {};
	// An unset end or target goes out as 0, a frame Seek never gives.
	return {true, frame, endFrame.value_or(0), target.value_or(0), paused, speed};
}
