// The time of day as the PC's timer gave it: seconds since midnight, moved on
// in whole timer ticks (65,536 / 1,193,182 s) and reported in hundredths.
// Game time is frames / fps, so the same frames always read the same clock.
#pragma once
#include <cstdint>

constexpr double kSecondsPerDay = 86400.0;
// Frame rates a run may have, and the one it has unless told.
constexpr int kMinFps = 1, kMaxFps = 1000, kDefaultFps = 35;

void I_SetClockStart(double secondsSinceMidnight);
void I_SetFramesPerSecond(int fps);
int I_FramesPerSecond();

// Frame boundaries passed since program start.
int64_t I_FrameCount();
void I_SetFrameCount(int64_t frames);

// The clock reading at a given frame; and at the current one.
double I_ClockAtFrame(int64_t frame);
double I_ClockNow();
