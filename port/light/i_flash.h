// The flash report: the pictures of a run, as they are shown, measured for
// flashing the way the photosensitivity guidelines define it, in every
// 1-second window of game time. Feed it one frame at a time, then take the
// report.
//
// A transition is a change of at least 0.10 in a pixel's relative luminance
// between a peak and the next valley (or the other way), the darker of the
// two below 0.80; a red transition goes to or from a saturated red, its two
// states more than 0.2 apart in chromaticity. A flash is two transitions.
// A window counts the most transitions that pixels covering a quarter of the
// picture each make in it, and is over the limit with more than three
// flashes, general or red.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "i_video.h"

// One 1-second window: its first frame, the game time there, and its
// flashes (transitions / 2, so a lone transition is half a flash).
struct FlashWindow {
	int64_t fromFrame = 0;
	double time = 0;
	double general = 0;
	double red = 0;
};

struct FlashReport {
	int fps = 0;
	int64_t frames = 0;
	double seconds = 0;
	std::vector<FlashWindow> over;  // every window over the limit, in order
	FlashWindow worst;              // the window with the most flashes (the first of equals)
	double totalGeneral = 0;        // flashes over the whole run, counted as in a window
	double totalRed = 0;
};

// Flashes in a window beyond this are over the limit.
constexpr double kFlashLimit = 3;

// Starts a report of frames shown at fps frames a second.
void I_FlashStart(int fps);
// The picture shown at the next frame (frames count from 1).
void I_FlashFrame(const uint8_t* pixels, const DacEntry* palette);
// The report of the frames fed so far.
FlashReport I_FlashReport();

// {"fps": ..., "frames": ..., "seconds": ..., "over": [...], "totals": {...}, "worst": {...}}
std::string I_FlashJson(const FlashReport& report);
// "flash report: N windows over the limit in S s of game time"
std::string I_FlashSummary(const FlashReport& report);
