// The run of the stand-in PC: start-up, the frame boundary with its pacing,
// keys from the display or a script, the frames handed to the sinks, and
// the end.
#include "i_system.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "i_calm.h"
#include "i_clock.h"
#include "i_gamepad.h"
#include "i_keyboard.h"
#include "i_port.h"
#include "i_random.h"
#include "i_time_of_day.h"
#include "i_viewer.h"
#include "i_watching.h"
#include "i_video.h"

namespace {

// A headless run with no end in sight stops this long after its last key.
constexpr int64_t kIdleSeconds = 3600;

MachineConfig config;
const VideoBackend* display = &VID_Headless();
size_t nextScriptKey = 0;
bool insideBoundary = false;
double busySeconds = 0.0;
SteadyClock::time_point frameDue;
std::vector<FrameSink> sinks;
std::optional<int64_t> frameLimit;
std::optional<int64_t> idleLimit;
PortView shownView;
std::string shownTitle;
volatile std::sig_atomic_t stopSignal = 0;
double startedClock = 0.0;  // the clock the run started at, for a run again
bool playerKeys = true;     // the keys are the player's (no script, or taken over)
// When the picture was last shown, and a change not shown yet.
SteadyClock::time_point shownAt;
bool changeWaiting = false;
// While watching: the game's picture as it was last shown, for a run that
// ends by itself to stay on.
std::vector<uint8_t> lastShownPixels(kScreenW * kScreenH);
DacEntry lastShownPalette[256];
#if !__cpp_exceptions
void (*endHandler)(const ProgramEnd& end) = nullptr;
#endif

void OnStopSignal(int) { stopSignal = 1; }

// The frame a recording's end line names: an end inside the frame's own
// work comes before the next boundary, so a replay that ends there finds
// the game ending by itself first.
int64_t EndFrame() { return insideBoundary ? I_FrameCount() : I_FrameCount() + 1; }

// A key for the game, and for the sinks once the keyboard took it; false
// with a message when a sink refuses it.
bool EnterKey(KeyCode key, std::string* error) {
	if (!I_PushKey(key)) return true;
	for (const FrameSink& sink : sinks)
		if (sink.key && !sink.key(I_FrameCount(), key, error)) return false;
	return true;
}

bool EnterScriptKeys(int64_t frame, std::string* error) {
	const std::vector<ScriptKey>& keys = config.script->keys;
	while (nextScriptKey < keys.size() && keys[nextScriptKey].frame <= frame)
		if (!EnterKey(keys[nextScriptKey++].key, error)) return false;
	return true;
}

// The run's last frame, when one is known before it. A script's end is the
// boundary where its program ended: a game that ended by itself did so
// before it, so the frame before is the last that every replay shows.
std::optional<int64_t> KnownLastFrame() {
	std::optional<int64_t> end = config.script ? config.script->end : std::nullopt;
	if (end) end = std::max<int64_t>(1, *end - 1);
	if (end && config.maxFrames) return std::min(*end, *config.maxFrames);
	return end ? end : config.maxFrames;
}

// What the display shows: the game's picture, or its calm presentation.
const uint8_t* ShownPixels() { return config.calm ? I_CalmPixels() : I_Screen(); }
const DacEntry* ShownPalette() { return config.calm ? I_CalmPalette() : I_DacTable(); }

// Sleeps until the frame is due. A frame that comes late is made up by the
// next ones following without a wait, as far as the display allows (a
// window one period, a page whose timers wake coarsely more); a machine
// that falls further behind does not race to catch up: the game slows down
// instead of skipping frames.
void PaceFrame() {
	const double pace = I_ViewerPace();
	if (pace == 0) {  // watching as fast as it goes
		frameDue = SteadyClock::now();
		return;
	}
	const auto period = std::chrono::duration_cast<SteadyClock::duration>(
	    std::chrono::duration<double>(1.0 / (config.fps * pace)));
	frameDue += period;
	const auto now = SteadyClock::now();
	if (frameDue > now)
		display->waitUntil(frameDue);
	else if (now - frameDue > std::max(period, display->catchUp))
		frameDue = now;
}

// Shows the picture when it changed since it was last shown
// (changeWaiting), when the port's view over it changed, or when the display
// asks for it.
void Show() {
	const auto now = SteadyClock::now();
	PortView view = I_PortView(now, config.calm);
	if (I_Viewing()) {
		view.bar = I_ViewerBar(I_FrameCount(), now, std::nullopt);
		view.watch = I_ViewerWatch(I_FrameCount());
	}
	if (changeWaiting || view != shownView || display->needsRedraw()) {
		changeWaiting = false;
		display->present(ShownPixels(), ShownPalette(), view);
		shownAt = now;
		if (I_Viewing()) {
			std::memcpy(lastShownPixels.data(), I_Screen(), lastShownPixels.size());
			std::memcpy(lastShownPalette, I_DacTable(), sizeof lastShownPalette);
		}
	}
	shownView = view;
	const std::string title = I_PortTitle(SteadyClock::now());
	if (title != shownTitle) display->setTitle(title);
	shownTitle = title;
}

// The calm presentation switched on or off while the game runs: on, it
// starts from the picture of this frame. It is only what is shown.
void SwitchCalm(bool on) {
	if (on == config.calm) return;
	config.calm = on;
	if (on) {
		I_CalmStart(config.fps);
		I_CalmFrame(I_Screen(), I_DacTable());
	}
	changeWaiting = true;
}

// One poll of the display: its end, the port's own events; the keys it
// gives (typed and from the pads) are the caller's.
VideoEvents Poll() {
	VideoEvents events;
	display->pollEvents(&events);
	if (events.lost) I_Terminate(kExitFailed, "the display went away: " + *events.lost);
	if (events.quit) stopSignal = 1;
	if (events.calm) SwitchCalm(*events.calm);
	return events;
}

// No frame boundary passes while paused: the clock, the palette and the
// game stand still, keys typed meanwhile are never the game's, and only the
// port's own keys act (C switches calm). The display sleeps between looks
// at its events.
void WaitWhilePaused() {
	constexpr auto kLook = std::chrono::milliseconds(50);
	while (I_PortPaused() && !stopSignal) {
		Show();
		display->waitUntil(SteadyClock::now() + kLook);
		const VideoEvents events = Poll();
		bool padPause = false;
		I_PadPaused(events.pads, &padPause);
		I_PortEvents(events, padPause);
		if (const std::optional<bool> calm = I_PausedKeys(events.keys, config.calm)) SwitchCalm(*calm);
	}
	Show();
	frameDue = SteadyClock::now();  // no catching up on the paused time
}

// The keys the player typed, and the pads', for the game.
void EnterPlayersKeys(const std::vector<KeyCode>& keys) {
	std::string error;
	for (const KeyCode& key : keys)
		if (!EnterKey(key, &error)) I_Terminate(kExitFailed, error);
}

// ---- What the watching is lent (i_watching.h) ------------------------------

void ShowForWatching(const uint8_t** pixels, const DacEntry** palette) {
	Show();
	if (pixels) *pixels = ShownPixels();
	if (palette) *palette = ShownPalette();
}

void PresentForWatching(const uint8_t* pixels, const DacEntry* palette, const PortView::Bar& bar) {
	const auto now = SteadyClock::now();
	PortView view = I_PortView(now, config.calm);
	view.bar = bar;
	view.watch = I_ViewerWatch(I_FrameCount());
	display->present(pixels, palette, view);
	shownView = view;
}

bool PollForWatching(VideoEvents* events, bool wait) {
	constexpr auto kLook = std::chrono::milliseconds(50);
	if (stopSignal) return false;
	if (wait) display->waitUntil(SteadyClock::now() + kLook);
	*events = Poll();
	return !stopSignal;
}

void PassFromWatching(const VideoEvents& events) {
	bool padPause = false;
	I_PadPaused(events.pads, &padPause);
	I_PortEvents(events, false);
	if (playerKeys) EnterPlayersKeys(events.keys);
}

// The game is the player's from the frame shown: the script's keys stop
// there, and the recording goes on with the player's.
void TakeOver() {
	Script& script = *config.script;
	script.keys.erase(script.keys.begin() + static_cast<std::ptrdiff_t>(nextScriptKey), script.keys.end());
	script.end.reset();
	playerKeys = true;
}

void StartAgain(const ViewerStart& start) {
#if __cpp_exceptions
	throw RunAgain{start};
#else
	// Nothing of this program is kept: the new one writes every sink from
	// the start again.
	display->startAgain(start.frame.value_or(1), start.paused, I_ViewerSpeedName(start.speed));
	std::exit(kExitDone);
#endif
}

constexpr WatchedRun kWatchedRun{ShowForWatching, PresentForWatching, PollForWatching, PassFromWatching, TakeOver,
                                 StartAgain};

void ShowAndCollectKeys() {
	bool changed = I_TakeVideoChanged();
	// The calm picture moves on every frame, whether or not the game's did.
	if (config.calm) changed = I_CalmFrame(I_Screen(), I_DacTable());
	changeWaiting = changeWaiting || changed;
	const WatchStep step = I_WatchFrame();
	if (step == WatchStep::kPass) return;
	const bool arrived = step == WatchStep::kArrive;
	if (arrived) {
		changeWaiting = true;
		frameDue = SteadyClock::now();
	}
	// Faster than the game's pace (as fast as it goes too), a picture at
	// most once a period of it.
	const auto period = std::chrono::duration<double>(1.0 / config.fps);
	const double pace = I_ViewerPace();
	if ((pace > 0 && pace <= 1) || SteadyClock::now() - shownAt >= period || I_ViewerPaused() || arrived) {
		Show();
	}
	PaceFrame();
	VideoEvents events = Poll();
	std::vector<KeyCode> keys = events.keys;
	bool padPause = false;
	I_PadFrame(events.pads, &keys, &padPause);
	// Calm from this frame on: what shows changes, the game does not.
	if (I_AskCalm(&keys)) SwitchCalm(true);
	if (I_Viewing()) {
		keys = events.keys;  // a pad's keys do not steer; after a take over they begin with the next poll
		I_WatchSteer(&events, &keys);
	}
	I_PortEvents(events, padPause);
	if (playerKeys) EnterPlayersKeys(keys);
	if (I_ViewerPaused() && !I_ViewerTarget()) {
		I_WatchWhilePaused();
		frameDue = SteadyClock::now();
	}
	if (I_PortPaused()) WaitWhilePaused();
}

// The frame to every sink; a sink that had all its frames ends the run.
void HandOn(int64_t frame) {
	const ShownFrame shown{frame, I_Screen(), I_DacTable(), ShownPixels(), ShownPalette()};
	std::string error;
	bool done = false;
	for (const FrameSink& sink : sinks) {
		if (sink.frame && !sink.frame(shown, &error)) I_Terminate(kExitFailed, error);
		done = done || (sink.done && sink.done());
	}
	if (done) I_Terminate(kExitDone);
}

// The script's keys of this frame, for the next frame's work.
void FeedScript(int64_t frame) {
	std::string error;
	if (config.script && !EnterScriptKeys(frame, &error)) I_Terminate(kExitFailed, error);
}

// The run ends at the boundary a signal or a closed window came before, at
// the script's end, or at its frame limit.
void EndWhenDue(int64_t frame) {
	if (stopSignal) I_Terminate(kExitDone);
	if (config.script && config.script->end && frame >= *config.script->end) I_Terminate(kExitDone);
	if (frameLimit && frame >= *frameLimit) I_Terminate(kExitFrameLimit);
	if (idleLimit && frame >= *idleLimit)
		I_Terminate(kExitFrameLimit,
		            "stopped at frame " + std::to_string(frame) +
		                ": a headless run stops an hour of game time after its last key; give the "
		                "script an 'end' line, or use --max-frames");
}

// A watched run that ended by itself stays on its last frame, paused, as a
// video player does, where the display's picture would go with the
// program. The game has ended: what it drew past the frame last shown is
// never shown (unless a seek was under way, which shows where the run
// ended). Going back starts the run again from there.
void StayOnTheLastFrame() {
	if (!I_ViewerTarget()) {
		std::memcpy(I_Screen(), lastShownPixels.data(), lastShownPixels.size());
		for (int i = 0; i < 256; i++) I_SetDac(i, lastShownPalette[i].r, lastShownPalette[i].g, lastShownPalette[i].b);
	}
	changeWaiting = true;
	I_WatchTheEnd();
}

// Where a headless run with neither an end nor a frame limit stops.
std::optional<int64_t> IdleLimit() {
	if (!config.headless || config.maxFrames || (config.script && config.script->end)) return std::nullopt;
	const int64_t lastKey = config.script && !config.script->keys.empty() ? config.script->keys.back().frame : 0;
	return lastKey + kIdleSeconds * config.fps;
}

// What a run begins with, at the start and again after a seek back: frame
// 0 at the run's clock, a fresh machine, the calm presentation from
// scratch, every sink begun, and the script's keys from the first. False
// with a message when a sink cannot begin.
bool BeginRun(bool again, std::string* error) {
	nextScriptKey = 0;
	busySeconds = 0.0;
	insideBoundary = false;
	frameLimit = config.maxFrames;
	shownView = PortView{};
	I_SetClockStart(startedClock);
	I_SetFrameCount(0);
	I_ResetRandom();
	I_ClearKeys();
	I_LeaveGraphicsMode();
	if (config.calm) I_CalmStart(config.fps);
	const RunStart run{startedClock, config.fps, KnownLastFrame(), again};
	for (const FrameSink& sink : sinks)
		if (sink.begin && !sink.begin(run, error)) return false;
	if (config.script && !EnterScriptKeys(0, error)) return false;
	frameDue = SteadyClock::now();
	return true;
}

// Every sink finishes: a failure turns the end into one, with its message
// after the end's own. Each sink sees the status as the ones before it left it.
void EndSinks(ProgramEnd* end) {
	RunEnd run{end->status, EndFrame(), I_FrameCount(), stopSignal != 0};
	std::string error;
	for (const FrameSink& sink : sinks) {
		run.status = end->status;
		if (!sink.end || sink.end(run, &error)) continue;
		end->status = kExitFailed;
		end->message += (end->message.empty() ? "" : "\n") + error;
	}
}

}  // namespace

// A file past its size limit and a pipe whose reader has gone are errors
// of the write, said and handled like a full disk, not deaths.
void I_IgnoreWriteSignals() {
	struct sigaction action {};
	action.sa_handler = SIG_IGN;
	sigemptyset(&action.sa_mask);
	for (const int signal : {SIGPIPE, SIGXFSZ}) sigaction(signal, &action, nullptr);
}

void I_InstallSignalHandlers() {
	struct sigaction action {};
	action.sa_handler = OnStopSignal;
	sigemptyset(&action.sa_mask);
	for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool I_StartMachine(const MachineConfig& newConfig, std::vector<FrameSink> newSinks, std::string* error) {
	I_StopMachine();
	if (!newConfig.headless && !newConfig.display) {
		*error = "no display was given to show the run";
		return false;
	}
	config = newConfig;
	sinks = std::move(newSinks);
	stopSignal = 0;
	idleLimit = IdleLimit();
	shownTitle.clear();
	// A run that is not the player's own (a script, a headless run) is
	// offered nothing.
	I_ResetPort({config.autoPause, config.shotDir, config.settingsPath, config.newSettingsText, config.screenshotSize,
	             config.askCalm && !config.headless && !config.script, config.video.bindings});
	I_ResetPads(config.padRepeat, config.fps, config.video.bindings);
	startedClock = config.startClock ? *config.startClock : I_TimeOfDay();
	playerKeys = !config.script;
	I_BeginWatching(kWatchedRun, config.script ? config.viewer : std::nullopt, config.fps,
	                config.script ? config.script->end : std::nullopt);
	I_SetFramesPerSecond(config.fps);
	// The sinks take their files before the display opens and begin (empty
	// them) only once it is open, so a start that fails leaves old ones as
	// they were.
	for (const FrameSink& sink : sinks)
		if (sink.open && !sink.open(error)) {
			I_StopMachine();
			return false;
		}
	display = config.headless ? &VID_Headless() : config.display;
	VideoConfig video = config.video;
	video.padsWithoutFocus = !config.autoPause;
	video.displayLost = I_DisplayLost;
	if (!display->open(video, error)) {
		display = &VID_Headless();
		I_StopMachine();
		return false;
	}
	if (!BeginRun(false, error)) {
		I_StopMachine();
		return false;
	}
	return true;
}

void I_RunAgain(const ViewerStart& start) {
	changeWaiting = true;
	I_StartViewer(start, config.fps, config.script->end);  // what a seek waited for still waits
	// The sinks hold the run that is shown: again from its start.
	std::string error;
	if (!BeginRun(true, &error)) I_Terminate(kExitFailed, error);
}

void I_StopMachine() {
	I_FinishPort();
	for (const FrameSink& sink : sinks)
		if (sink.close) sink.close();
	sinks.clear();
	display->close();
	display = &VID_Headless();
}

void I_FrameBoundary() {
	insideBoundary = true;
	const int64_t frame = I_FrameCount() + 1;
	I_SetFrameCount(frame);
	ShowAndCollectKeys();
	HandOn(frame);
	FeedScript(frame);
	EndWhenDue(frame);
	insideBoundary = false;
}

void I_BusyTime(double seconds) {
	const double frameLength = 1.0 / config.fps;
	busySeconds += seconds;
	while (busySeconds >= frameLength) {
		busySeconds -= frameLength;
		I_FrameBoundary();
	}
}

void I_Terminate(int status, const std::string& message) {
	if (status == kExitDone && !stopSignal && I_Viewing() && !display->keepsPicture) StayOnTheLastFrame();
	ProgramEnd end{status, message};
	EndSinks(&end);
	insideBoundary = false;
	I_LeaveGraphicsMode();
	I_StopMachine();
#if __cpp_exceptions
	throw end;
#else
	if (endHandler) endHandler(end);
	std::abort();  // the handler does not return
#endif
}

#if !__cpp_exceptions
void I_SetEndHandler(void (*handler)(const ProgramEnd& end)) { endHandler = handler; }
#endif

void I_DisplayLost(const std::string& reason) {
	ProgramEnd end{kExitFailed, "the display went away: " + reason};
	EndSinks(&end);
	for (size_t at = 0; at <= end.message.size();) {
		const size_t line = std::min(end.message.find('\n', at), end.message.size());
		std::fprintf(stderr, "braxomel: %s\n", end.message.substr(at, line - at).c_str());
		at = line + 1;
	}
	std::fflush(stderr);
	// Nothing of the display may be touched again, not even to close it.
	std::_Exit(kExitFailed);
}

void I_SetFrameLimit(std::optional<int64_t> frames) { frameLimit = frames; }
