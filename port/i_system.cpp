// The run of the stand-in PC: start-up, the frame boundary with its pacing,
// keys from the display or a script, shots, recordings, and the end.
#include "i_system.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "i_clock.h"
#include "i_digest.h"
#include "i_export_run.h"
#include "i_gamepad.h"
#include "i_keyboard.h"
#include "i_png.h"
#include "i_port.h"
#include "i_random.h"
#include "i_record.h"
#include "i_time_of_day.h"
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
std::vector<bool> shotDone;
std::vector<std::string> shotFailures;
std::optional<int64_t> frameLimit;
std::optional<int64_t> idleLimit;
std::FILE* digests = nullptr;
PortView shownView;
std::string shownTitle;
volatile std::sig_atomic_t stopSignal = 0;
#if !__cpp_exceptions
void (*endHandler)(const ProgramEnd& end) = nullptr;
#endif

void OnStopSignal(int) { stopSignal = 1; }

// The frame a recording's end line names: an end inside the frame's own
// work comes before the next boundary, so a replay that ends there finds
// the game ending by itself first.
int64_t EndFrame() { return insideBoundary ? I_FrameCount() : I_FrameCount() + 1; }

// A key for the game; false with a message when the recording cannot take it.
bool EnterKey(KeyCode key, std::string* error) {
	return !I_PushKey(key) || I_RecordKey(I_FrameCount(), key, error);
}

bool EnterScriptKeys(int64_t frame, std::string* error) {
	const std::vector<ScriptKey>& keys = config.script->keys;
	while (nextScriptKey < keys.size() && keys[nextScriptKey].frame <= frame)
		if (!EnterKey(keys[nextScriptKey++].key, error)) return false;
	return true;
}

// A shot that cannot be written is reported when the run ends; the game
// goes on.
void WriteShots(int64_t frame) {
	for (size_t i = 0; i < config.shots.size(); i++) {
		const ShotRequest& shot = config.shots[i];
		if (shotDone[i] || shot.frame != frame) continue;
		shotDone[i] = true;
		std::string error;
		if (!I_WritePng(shot.path, I_Screen(), I_DacTable(), PictureSize::k320x200, &error)) shotFailures.push_back(error);
	}
}

// One line a frame: the frame and the digest of the picture it shows.
bool WriteDigest(int64_t frame, std::string* error) {
	if (!digests) return true;
	const std::string line =
	    std::to_string(frame) + " " + I_DigestText(I_PictureDigest(I_Screen(), I_DacTable())) + "\n";
	if (std::fputs(line.c_str(), digests) >= 0) return true;
	*error = "cannot write " + *config.digestPath + ": " + std::strerror(errno);
	return false;
}

// Opened, like the recording emptied, only once the display is open.
bool OpenDigests(std::string* error) {
	if (!config.digestPath) return true;
	digests = std::fopen(config.digestPath->c_str(), "w");
	if (digests) return true;
	*error = "cannot write " + *config.digestPath + ": " + std::strerror(errno);
	return false;
}

bool CloseDigests(std::string* error) {
	if (!digests) return true;
	const bool written = std::fflush(digests) == 0 && !std::ferror(digests);
	const int reason = errno;
	const bool closed = std::fclose(digests) == 0;
	digests = nullptr;
	if (written && closed) return true;
	*error = "cannot write " + *config.digestPath + ": " + std::strerror(written ? errno : reason);
	return false;
}

// The export's last frame, when one is known before the run.
std::optional<int64_t> KnownLastFrame() {
	const std::optional<int64_t> end = config.script ? config.script->end : std::nullopt;
	if (end && config.maxFrames) return std::min(*end, *config.maxFrames);
	return end ? end : config.maxFrames;
}

// Sleeps until the frame is due. A frame that comes late is made up by the
// next ones following without a wait, as far as the display allows (a
// window one period, a page whose timers wake coarsely more); a machine
// that falls further behind does not race to catch up: the game slows down
// instead of skipping frames.
void PaceFrame() {
	const auto period = std::chrono::duration_cast<SteadyClock::duration>(
	    std::chrono::duration<double>(1.0 / config.fps));
	frameDue += period;
	const auto now = SteadyClock::now();
	if (frameDue > now)
		display->waitUntil(frameDue);
	else if (now - frameDue > std::max(period, display->catchUp))
		frameDue = now;
}

// Shows the picture when it or the port's view over it changed, or when
// the display asks for it.
void Show(bool changed) {
	const PortView view = I_PortView(SteadyClock::now());
	if (changed || view != shownView || display->needsRedraw()) display->present(I_Screen(), I_DacTable(), view);
	shownView = view;
	const std::string title = I_PortTitle(SteadyClock::now());
	if (title != shownTitle) display->setTitle(title);
	shownTitle = title;
}

// One poll of the display: its end, the port's own events; the keys it
// gives (typed and from the pads) are the caller's.
VideoEvents Poll() {
	VideoEvents events;
	display->pollEvents(&events);
	if (events.lost) I_Terminate(kExitFailed, "the display went away: " + *events.lost);
	if (events.quit) stopSignal = 1;
	return events;
}

// No frame boundary passes while paused: the clock, the palette and the
// game stand still, keys typed meanwhile are dropped, and only the port's
// own keys act. The display sleeps between looks at its events.
void WaitWhilePaused() {
	constexpr auto kLook = std::chrono::milliseconds(50);
	while (I_PortPaused() && !stopSignal) {
		Show(false);
		display->waitUntil(SteadyClock::now() + kLook);
		const VideoEvents events = Poll();
		bool padPause = false;
		I_PadPaused(events.pads, &padPause);
		I_PortEvents(events, padPause);
	}
	Show(false);
	frameDue = SteadyClock::now();  // no catching up on the paused time
}

void ShowAndCollectKeys() {
	Show(I_TakeVideoChanged());
	PaceFrame();
	const VideoEvents events = Poll();
	std::vector<KeyCode> keys = events.keys;
	bool padPause = false;
	I_PadFrame(events.pads, &keys, &padPause);
	I_PortEvents(events, padPause);
	std::string error;
	if (!config.script)
		for (const KeyCode& key : keys)
			if (!EnterKey(key, &error)) I_Terminate(kExitFailed, error);
	if (I_PortPaused()) WaitWhilePaused();
}

// Where a headless run with neither an end nor a frame limit stops.
std::optional<int64_t> IdleLimit() {
	if (!config.headless || config.maxFrames || (config.script && config.script->end)) return std::nullopt;
	const int64_t lastKey = config.script && !config.script->keys.empty() ? config.script->keys.back().frame : 0;
	return lastKey + kIdleSeconds * config.fps;
}

}  // namespace

void I_InstallSignalHandlers() {
	struct sigaction action {};
	action.sa_handler = OnStopSignal;
	sigemptyset(&action.sa_mask);
	for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool I_StartMachine(const MachineConfig& newConfig, std::string* error) {
	I_StopMachine();
	config = newConfig;
	nextScriptKey = 0;
	busySeconds = 0.0;
	stopSignal = 0;
	insideBoundary = false;
	shotDone.assign(config.shots.size(), false);
	shotFailures.clear();
	frameLimit = config.maxFrames;
	idleLimit = IdleLimit();
	shownView = PortView{};
	shownTitle.clear();
	I_ResetPort({config.autoPause, config.shotDir, config.settingsPath, config.newSettingsText, config.screenshotSize});
	I_ResetPads(config.padRepeat, config.fps);
	const double clock = config.startClock ? *config.startClock : I_TimeOfDay();
	I_SetClockStart(clock);
	I_SetFramesPerSecond(config.fps);
	I_SetFrameCount(0);
	I_ResetRandom();
	I_ClearKeys();
	I_LeaveGraphicsMode();
	if (config.recordPath && !I_OpenRecording(*config.recordPath, error)) return false;
	display = config.headless ? &VID_Headless() : &VID_Window();
	VideoConfig video = config.video;
	video.padsWithoutFocus = !config.autoPause;
	video.displayLost = I_DisplayLost;
	if (!display->open(video, error)) {
		I_DiscardRecording();
		display = &VID_Headless();
		return false;
	}
	if (!I_BeginRecording(clock, config.fps, error) || !OpenDigests(error) ||
	    (config.exportRequest && !I_StartRunExport(*config.exportRequest, config.fps, KnownLastFrame(), error)) ||
	    (config.script && !EnterScriptKeys(0, error))) {
		I_StopMachine();
		return false;
	}
	frameDue = SteadyClock::now();
	return true;
}

void I_StopMachine() {
	I_FinishPort();
	I_CloseRecording();
	std::string ignored;
	CloseDigests(&ignored);
	I_AbandonExport();
	display->close();
	display = &VID_Headless();
}

void I_FrameBoundary() {
	insideBoundary = true;
	const int64_t frame = I_FrameCount() + 1;
	I_SetFrameCount(frame);
	ShowAndCollectKeys();
	WriteShots(frame);
	std::string error;
	if (!WriteDigest(frame, &error)) I_Terminate(kExitFailed, error);
	bool exportDone = false;
	if (!I_ExportAtFrame(frame, I_Screen(), I_DacTable(), &exportDone, &error)) I_Terminate(kExitFailed, error);
	if (exportDone) I_Terminate(kExitDone);
	if (config.script && !EnterScriptKeys(frame, &error)) I_Terminate(kExitFailed, error);
	if (stopSignal) I_Terminate(kExitDone);
	if (config.script && config.script->end && frame >= *config.script->end) I_Terminate(kExitDone);
	if (frameLimit && frame >= *frameLimit) I_Terminate(kExitFrameLimit);
	if (idleLimit && frame >= *idleLimit)
		I_Terminate(kExitFrameLimit,
		            "stopped at frame " + std::to_string(frame) +
		                ": a headless run stops an hour of game time after its last key; give the "
		                "script an 'end' line, or use --max-frames");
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
	ProgramEnd end{status, message};
	const auto failed = [&end](const std::string& error) {
		end.status = kExitFailed;
		end.message += (end.message.empty() ? "" : "\n") + error;
	};
	std::string error;
	if (!I_FinishRecording(EndFrame(), &error)) failed(error);
	if (!CloseDigests(&error)) failed(error);
	if (!I_EndRunExport(end.status, stopSignal, I_FrameCount(), &error)) failed(error);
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
	std::string error;
	const bool finished = I_FinishRecording(EndFrame(), &error);
	std::fprintf(stderr, "braxomel: the display went away: %s\n", reason.c_str());
	if (!finished) std::fprintf(stderr, "braxomel: %s\n", error.c_str());
	std::fflush(stderr);
	// Nothing of the display may be touched again, not even to close it.
	std::_Exit(kExitFailed);
}

void I_SetFrameLimit(std::optional<int64_t> frames) { frameLimit = frames; }

std::vector<std::string> I_ShotProblems() {
	std::vector<std::string> problems = shotFailures;
	for (size_t i = 0; i < config.shots.size(); i++)
		if (!shotDone[i])
			problems.push_back("shot " + config.shots[i].path + ": its frame " +
			                   std::to_string(config.shots[i].frame) + " was never reached");
	return problems;
}
