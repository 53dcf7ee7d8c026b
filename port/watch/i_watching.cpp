#include "i_watching.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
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
// What keys typed during a seek ask for once it lands: F12 saves the frame
// it goes to, T hands it to the player, and the keys typed after T are the
// player's then.
bool screenshotWaiting = false;
bool takeOverWaiting = false;
std::vector<KeyCode> playersKeysWaiting;
// The frame boundary is on the way to a seek's frame: it is not shown, so
// a seek to it lands there.
bool passing = false;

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
// shown itself stays, whatever an earlier key of the same poll asked; on
// the way to a seek's frame, the frame that is not shown yet may be the one.
// A take over asked on the way waits for the seek to land.
void Go(const ViewerCommand& command) {
	const int64_t frame = I_FrameCount();
	if (command.ask == ViewerAsk::kTakeOver) {
		if (!passing) return TakeOver();
		takeOverWaiting = true;
		return;
	}
	if (command.ask != ViewerAsk::kSeek) return;
	if (command.frame == frame && !passing) return I_ViewerArrived();
	HoldShown();
	if (command.frame < frame) run.startAgain(I_ViewerResume(command.frame));
	StartSeek(command.frame, SteadyClock::now());
}

// A poll's events steer: its keys, the Pause key and the page's slider. A
// seek's steps count from the frame it goes to, so that keys typed during
// it add up. Keys after a take over in the same poll are the player's: they
// are left in keys (kept until the take over, when it waits for a seek).
void Steer(VideoEvents* events, std::vector<KeyCode>* keys) {
	const auto now = SteadyClock::now();
	std::vector<ViewerCommand> commands;
	if (events->seek) commands.push_back(I_ViewerGoTo(*events->seek, now));
	if (events->pause) commands.push_back(I_ViewerPauseKey(now));
	events->pause = false;  // the viewer's, not the port's
	if (events->speed) I_ViewerSetSpeed(*events->speed, now);
	int64_t from = events->seek ? commands.front().frame : I_ViewerTarget().value_or(I_FrameCount());
	size_t steered = 0;
	for (; steered < keys->size(); steered++) {
		const ViewerCommand asked = I_ViewerKey((*keys)[steered], from, now);
		commands.push_back(asked);
		if (asked.ask == ViewerAsk::kSeek) from = asked.frame;
		if (asked.ask == ViewerAsk::kTakeOver) {
			steered++;
			break;
		}
	}
	keys->erase(keys->begin(), keys->begin() + static_cast<std::ptrdiff_t>(steered));
	if (events->takeOver) commands.push_back({ViewerAsk::kTakeOver, I_FrameCount()});
	const bool seeks = std::any_of(commands.begin(), commands.end(), [](const ViewerCommand& command) {
		return command.ask == ViewerAsk::kSeek && (command.frame != I_FrameCount() || passing);
	});
	if (seeks && events->screenshot) {
		screenshotWaiting = true;
		events->screenshot = false;
	}
	for (const ViewerCommand& command : commands) Go(command);
}

// A frame on the way to a seek's frame: neither shown nor waited for. Now
// and then the display is polled (the page gets its turn there) and the
// keys steer at once: a new seek goes from here, or from the start again;
// a pause is the landing's. After a moment the seek shows its progress over
// the picture it left.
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
	passing = true;
	std::vector<KeyCode> keys;
	keys.swap(events.keys);
	Steer(&events, &keys);
	passing = false;
	if (takeOverWaiting) playersKeysWaiting.insert(playersKeysWaiting.end(), keys.begin(), keys.end());
	screenshotWaiting = screenshotWaiting || events.screenshot;
	events.screenshot = false;
	run.pass(events);
}

// A seek was asked past the recording's last frame: it shows that one.
void SayPastTheEnd(int64_t frame, int64_t last) {
	std::fprintf(stderr, "braxomel: frame %lld is past the recording's last frame, %lld: watching from there\n",
	             static_cast<long long>(frame), static_cast<long long>(last));
}

// The seek landed: what was asked on the way is done now.
void Land() {
	I_ViewerArrived();
	VideoEvents waiting;
	waiting.screenshot = screenshotWaiting;
	if (takeOverWaiting) {
		TakeOver();
		waiting.keys.swap(playersKeysWaiting);
	}
	screenshotWaiting = takeOverWaiting = false;
	playersKeysWaiting.clear();
	run.pass(waiting);
}

}  // namespace

void I_BeginWatching(const WatchedRun& lent, const std::optional<ViewerStart>& start, int fps,
                     std::optional<int64_t> endFrame) {
	run = lent;
	screenshotWaiting = takeOverWaiting = passing = false;
	playersKeysWaiting.clear();
	if (!start) return I_StopViewer();
	I_StartViewer(*start, fps, endFrame);
	const std::optional<int64_t> last = I_ViewerLastFrame();
	if (start->frame && last && *start->frame > *last) SayPastTheEnd(*start->frame, *last);
}

WatchStep I_WatchFrame() {
	if (!I_Viewing() || !I_ViewerTarget()) return WatchStep::kShow;
	if (I_FrameCount() < *I_ViewerTarget()) PassUnshown();
	if (I_ViewerTarget() && I_FrameCount() < *I_ViewerTarget()) return WatchStep::kPass;
	Land();
	return WatchStep::kArrive;
}

void I_WatchSteer(VideoEvents* events, std::vector<KeyCode>* keys) { Steer(events, keys); }

void I_WatchWhilePaused() {
	while (I_ViewerPaused() && !I_ViewerTarget()) {
		run.show(nullptr, nullptr);
		VideoEvents events;
		if (!run.poll(&events, true)) return;
		Steer(&events, &events.keys);
		run.pass(events);
	}
}

void I_WatchTheEnd() {
	if (!I_Viewing()) return;
	// A seek under way never reached its frame: the picture the run left is
	// its last.
	if (const std::optional<int64_t> target = I_ViewerTarget()) SayPastTheEnd(*target, I_FrameCount());
	screenshotWaiting = takeOverWaiting = false;
	I_ViewerEnded(I_FrameCount());
	I_WatchWhilePaused();
}
