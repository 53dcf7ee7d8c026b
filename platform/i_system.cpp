// The run of the stand-in PC: start-up, the frame boundary with its pacing,
// keys from the window or a script, shots, recordings, and the end.
#include "i_system.h"

#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <thread>
#include <unistd.h>

#include "i_clock.h"
#include "i_keyboard.h"
#include "i_png.h"
#include "i_random.h"
#include "i_video.h"
#include "vid_backend.h"

using SteadyClock = std::chrono::steady_clock;

namespace {

MachineConfig config;
size_t nextScriptKey = 0;
FILE* recording = nullptr;
bool insideBoundary = false;
double busySeconds = 0.0;
SteadyClock::time_point frameDue;
int screenshotNumber = 0;
volatile std::sig_atomic_t stopSignal = 0;

void OnStopSignal(int) { stopSignal = 1; }

}  // namespace

void I_InstallSignalHandlers() {
	struct sigaction action {};
	action.sa_handler = OnStopSignal;
	sigemptyset(&action.sa_mask);
	sigaction(SIGINT, &action, nullptr);
	sigaction(SIGTERM, &action, nullptr);
}

namespace {

// The shortest decimal text that reads back as the same double.
std::string ExactDecimal(double value) {
	char text[64];
	const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
	return std::string(text, result.ptr);
}

void RecordLine(const std::string& line) {
	if (!recording) return;
	std::fputs(line.c_str(), recording);
	std::fputc('\n', recording);
	std::fflush(recording);  // a session cut short still leaves every line on disk
}

void FinishRecording(int64_t endFrame) {
	if (!recording) return;
	RecordLine("end " + std::to_string(endFrame));
	std::fclose(recording);
	recording = nullptr;
}

void EnterKey(KeyCode key) {
	if (I_PushKey(key)) RecordLine(std::to_string(I_FrameCount()) + " " + I_KeyName(key));
}

void EnterScriptKeys(int64_t frame) {
	const std::vector<ScriptKey>& keys = config.script.keys;
	while (nextScriptKey < keys.size() && keys[nextScriptKey].frame <= frame)
		EnterKey(keys[nextScriptKey++].key);
}

// The picture as shown now; a file that cannot be written is reported and
// the game goes on.
void WritePicture(const std::string& path) {
	std::string error;
	if (!I_WritePng(path, I_Screen(), I_DacTable(), &error))
		std::fprintf(stderr, "braxomel: %s\n", error.c_str());
}

void WriteShots(int64_t frame) {
	for (ShotRequest& shot : config.shots) {
		if (shot.done || shot.frame != frame) continue;
		WritePicture(shot.path);
		shot.done = true;
	}
}

void SaveScreenshot() {
	char stamp[32];
	const std::time_t now = std::time(nullptr);
	std::tm local{};
	localtime_r(&now, &local);
	std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
	std::string path;
	do {
		path = config.shotDir + "/braxomel-" + stamp + "-" + std::to_string(++screenshotNumber) +
		       ".png";
	} while (access(path.c_str(), F_OK) == 0);
	WritePicture(path);
}

// Sleeps until the frame is due. A machine that falls behind does not race to
// catch up: the game slows down instead of skipping frames.
void PaceFrame() {
	const auto period = std::chrono::duration_cast<SteadyClock::duration>(
	    std::chrono::duration<double>(1.0 / config.fps));
	frameDue += period;
	const auto now = SteadyClock::now();
	if (frameDue > now)
		std::this_thread::sleep_until(frameDue);
	else if (now - frameDue > period)
		frameDue = now;
}

void ShowAndCollectKeys() {
	const bool changed = I_TakeVideoChanged();
	if (!VID_IsOpen()) return;
	if (changed || VID_NeedsRedraw()) VID_Present(I_Screen(), I_DacTable());
	PaceFrame();
	VideoEvents events;
	VID_PollEvents(&events);
	if (events.screenshot) SaveScreenshot();
	if (!config.hasScript)
		for (const KeyCode& key : events.keys) EnterKey(key);
	if (events.quit) stopSignal = 1;
}

}  // namespace

bool I_StartMachine(const MachineConfig& newConfig, std::string* error) {
	I_StopMachine();
	config = newConfig;
	nextScriptKey = 0;
	busySeconds = 0.0;
	stopSignal = 0;
	insideBoundary = false;
	double clock = config.startClock;
	if (clock < 0) clock = config.hasScript && config.script.hasClock ? config.script.clock : I_TimeOfDay();
	I_SetClockStart(clock);
	I_SetFramesPerSecond(config.fps);
	I_SetFrameCount(0);
	I_ResetRandom();
	I_ClearKeys();
	I_LeaveGraphicsMode();
	if (!config.recordPath.empty()) {
		recording = std::fopen(config.recordPath.c_str(), "w");
		if (!recording) {
			*error = "cannot write " + config.recordPath;
			return false;
		}
		RecordLine("clock " + ExactDecimal(clock));
		RecordLine("fps " + std::to_string(config.fps));
	}
	if (!config.headless) {
		if (!VID_Open(config, error)) {
			I_StopMachine();
			return false;
		}
	}
	frameDue = SteadyClock::now();
	EnterScriptKeys(0);
	return true;
}

void I_StopMachine() {
	if (recording) {
		std::fclose(recording);
		recording = nullptr;
	}
	VID_Close();
}

void I_FrameBoundary() {
	insideBoundary = true;
	const int64_t frame = I_FrameCount() + 1;
	I_SetFrameCount(frame);
	ShowAndCollectKeys();
	WriteShots(frame);
	if (config.hasScript) EnterScriptKeys(frame);
	if (stopSignal) I_Terminate(0);
	if (config.hasScript && config.script.hasEnd && frame >= config.script.endFrame) I_Terminate(0);
	if (config.maxFrames >= 0 && frame >= config.maxFrames) I_Terminate(3);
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

void I_Terminate(int status) {
	// An end inside the frame's own work comes before the next boundary, so a
	// replay that ends there finds the game ending by itself first.
	const int64_t frame = I_FrameCount();
	FinishRecording(insideBoundary ? frame : frame + 1);
	insideBoundary = false;
	I_LeaveGraphicsMode();
	I_StopMachine();
	throw ProgramEnd{status};
}

std::vector<std::string> I_MissedShots() {
	std::vector<std::string> missed;
	for (const ShotRequest& shot : config.shots)
		if (!shot.done) missed.push_back(shot.path);
	return missed;
}
