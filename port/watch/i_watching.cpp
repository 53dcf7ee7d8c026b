#include "i_watching.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "i_clock.h"

namespace {

WatchedRun run;
// The picture last shown as a seek started (it shows its progress over
// it), and where and when the seek started.
std::vector<uint8_t> heldPixels(kScreenW * kScreenH);
DacEntry heldPalette[256];
SteadyClock::time_point seekStartedAt, progressAt;
int64_t seekFrom = 0;
bool screenshotWaiting = false;  // F12 during a seek saves the frame it goes to

// Hands the game to the player at the frame shown.
void TakeOver() {
	I_StopViewer();
	run.takeOver();
}

// A seek shows the picture it left while it goes: kept as it starts (the
// frame shown; one a seek under way goes on from is not).
void HoldShown() {
	if (I_ViewerTarget()) return;
	const uint8_t* pixels = nullptr;
	const DacEntry* palette = nullptr;
	run.show(&pixels, &palette);
	std::memcpy(heldPixels.data(), pixels, heldPixels.size());
	std::memcpy(heldPalette, palette, sizeof heldPalette);
}

// A seek to a frame ahead, from this one.
void StartSeek(int64_t frame, SteadyClock::time_point now) {
	I_ViewerSeek(frame);
	seekFrom = I_FrameCount();
	seekStartedAt = progressAt = now;
}

// Goes to a frame: on, unshown, when it lies ahead; again from the start
// when it lies behind, since the game only ever goes forward. The frame
// shown itself stays, whatever an earlier key of the same poll asked.
void Go(const ViewerCommand& command) {
	const int64_t frame = I_FrameCount();
	if (command.ask == ViewerAsk::kTakeOver) return TakeOver();
	if (command.ask != ViewerAsk::kSeek) return;
	if (command.frame == frame) return I_ViewerArrived();
	HoldShown();
	if (command.frame < frame) run.startAgain(I_ViewerResume(command.frame));
	StartSeek(command.frame, SteadyClock::now());
}

// A frame on the way to a seek's frame: neither shown nor waited for. Now
// and then the display is polled (the page gets its turn there), and after
// a moment the seek shows its progress over the picture it left.
void PassUnshown() {
	constexpr auto kProgressAfter = std::chrono::milliseconds(300), kProgressEvery = std::chrono::milliseconds(100);
	if (I_FrameCount() % 64 != 0) return;
	const auto now = SteadyClock::now();
	if (now - progressAt < kProgressEvery) return;
	progressAt = now;
	if (now - seekStartedAt >= kProgressAfter) {
		const int64_t target = *I_ViewerTarget();
		const double done = static_cast<double>(I_FrameCount() - seekFrom) / static_cast<double>(target - seekFrom);
		run.present(heldPixels.data(), heldPalette, I_ViewerBar(I_FrameCount(), now, std::clamp(done, 0.0, 1.0)));
	}
	VideoEvents events;
	run.poll(&events, false);
	// The page's slider, moved during the seek, sends it elsewhere: on from
	// here (this frame is not shown yet, so it may be the one), or again
	// from the start.
	if (events.seek) {
		const ViewerCommand command = I_ViewerGoTo(*events.seek, now);
		if (command.frame < I_FrameCount()) Go(command);
		StartSeek(command.frame, now);
	}
	screenshotWaiting = screenshotWaiting || events.screenshot;
	events.screenshot = false;
	events.pause = false;
	run.pass(events);
}

}  // namespace

void I_BeginWatching(const WatchedRun& lent, const std::optional<ViewerStart>& start, int fps,
                     std::optional<int64_t> endFrame) {
	run = lent;
	if (start)
		I_StartViewer(*start, fps, endFrame);
	else
		I_StopViewer();
}

WatchStep I_WatchFrame() {
	if (!I_Viewing() || !I_ViewerTarget()) return WatchStep::kShow;
	if (I_FrameCount() < *I_ViewerTarget()) PassUnshown();
	if (I_FrameCount() < *I_ViewerTarget()) return WatchStep::kPass;
	I_ViewerArrived();
	if (screenshotWaiting) {
		VideoEvents f12;
		f12.screenshot = true;
		run.pass(f12);
	}
	screenshotWaiting = false;
	return WatchStep::kArrive;
}

void I_WatchSteer(VideoEvents* events, std::vector<KeyCode>* keys) {
	const auto now = SteadyClock::now();
	std::vector<ViewerCommand> commands;
	if (events->seek) commands.push_back(I_ViewerGoTo(*events->seek, now));
	if (events->pause) commands.push_back(I_ViewerPauseKey(now));
	events->pause = false;  // the viewer's, not the port's
	size_t steered = 0;
	for (; steered < keys->size(); steered++) {
		commands.push_back(I_ViewerKey((*keys)[steered], I_FrameCount(), now));
		if (commands.back().ask == ViewerAsk::kTakeOver) {
			steered++;
			break;
		}
	}
	keys->erase(keys->begin(), keys->begin() + static_cast<std::ptrdiff_t>(steered));
	const bool seeks = std::any_of(commands.begin(), commands.end(), [](const ViewerCommand& command) {
		return command.ask == ViewerAsk::kSeek && command.frame != I_FrameCount();
	});
	if (seeks && events->screenshot) {
		screenshotWaiting = true;
		events->screenshot = false;
	}
	for (const ViewerCommand& command : commands) Go(command);
}

void I_WatchWhilePaused() {
	VideoEvents events;
	while (I_ViewerPaused() && !I_ViewerTarget()) {
		run.show(nullptr, nullptr);
		events = {};
		if (!run.poll(&events, true)) return;
		I_WatchSteer(&events, &events.keys);
		run.pass(events);
	}
}
