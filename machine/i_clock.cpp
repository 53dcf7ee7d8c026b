// The time of day. The PC's timer ticked 1,193,182 / 65,536 times a second
// and the clock counted those ticks from midnight; here the ticks follow game
// time (frames / fps) from the start clock, so a run is the same every time.
#include "i_clock.h"

#include <cmath>

static constexpr int64_t kTimerHz = 1193182;  // input clock of the timer chip
static constexpr int64_t kTickDivisor = 65536;

static double startClock = 0.0;
static int framesPerSecond = kDefaultFps;
static int64_t frameCount = 0;

void I_SetClockStart(double secondsSinceMidnight) { startClock = secondsSinceMidnight; }
void I_SetFramesPerSecond(int fps) { framesPerSecond = fps; }
int I_FramesPerSecond() { return framesPerSecond; }
int64_t I_FrameCount() { return frameCount; }
void I_SetFrameCount(int64_t frames) { frameCount = frames; }

double I_ClockAtFrame(int64_t frame) {
	const double seconds =
	    std::fmod(startClock + static_cast<double>(frame) / framesPerSecond, kSecondsPerDay);
	const auto ticks = static_cast<int64_t>(std::floor(seconds * kTimerHz / kTickDivisor));
	// DOS reported the tick count converted to hundredths of a second.
	const int64_t hundredths = ticks * kTickDivisor * 100 / kTimerHz;
	return static_cast<double>(hundredths) / 100.0;
}

double I_ClockNow() { return I_ClockAtFrame(frameCount); }
