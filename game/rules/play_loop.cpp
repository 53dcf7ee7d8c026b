// The game proper: title, size, the preparation of the well and its image,
// and the frame loop with its keys, gravity and effect timers.
#include "rules/play_loop.h"

#include <cmath>

#include "effects/flash_fade.h"
#include "effects/palette_cycle.h"
#include "effects/render_well.h"
#include "rules/game_state.h"
#include "rules/spawn.h"
#include "rules/well.h"
#include "screens/choose_size.h"
#include "screens/title_screen.h"
#include "screen_services.h"

namespace {

// A clock second at which a timer acts next, halves to even.
int32_t DeadlineIn(double delay) {
	return static_cast<int32_t>(std::nearbyint(static_cast<double>(Clock()) + delay));
}

// Seen from the deadline, a clock that fell back to 0 at midnight reads as
// the next day, so a timer set before midnight still comes due after it.
bool IsDue(int32_t deadline) { return ClockSeenFrom(deadline) >= deadline; }

// A timer flips whatever state its flag is in when the deadline comes and
// takes the delay of the new state; the keys never touch the deadlines. The
// second test sees the flag as the first left it.
void RunEffectTimer(bool& on, int32_t& due, double onFor, double offFor) {
	if (!on && IsDue(due)) {
		due = DeadlineIn(onFor);
		on = true;
	}
	if (on && IsDue(due)) {
		due = DeadlineIn(offFor);
		on = false;
	}
}

// Both characters of an extended key too, so scan codes that happen to be
// lower-case letters act as the arrows they resemble.
std::string UpperCased(std::string text) {
	for (char& c : text)
		if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
	return text;
}

}  // namespace

void RunGame() {
	TitleScreen();
	ChooseSize();
	StartPlay();
	while (!PlayFrame()) {
	}
}

void PrepareWell() {
	ImgW = static_cast<int16_t>(kCellPixels * WellW);
	ImgH = static_cast<int16_t>(kCellPixels * WellH);
	WellLeft = static_cast<int16_t>(kScreenCentreX - ImgW / 2);
	WellTop = static_cast<int16_t>(kScreenCentreY - ImgH / 2);
	WobbleLim = 2;
	WobbleVel = 1;
	WobbleOfs = 0;
	ScrollPos = 0;
	Shift = 0;
	WobbleOn = false;
	ScrollOn = false;

	// The pixel count is formed in 16 bits; the largest well gives 25,600.
	const int16_t pixels = static_cast<int16_t>(ImgW * ImgH);
	CreateImage(WellImage, pixels / 2 + 2);
	CreateImage(NextImage, kNextImageLastIndex);
	Well.Create(WellW, WellH);
	RowStart.assign(ImgH + 1, 0);
	FillRowStart();
}

void StartPlay() {
	PrepareWell();
	DropInterval = 1.0f;
	LastDrop = 0.0;
	Key.clear();

	// Capturing the blacked-out rectangle gives WellImage its size; the
	// first frame overwrites every pixel, the two corner points included.
	const int16_t right = static_cast<int16_t>(WellLeft + ImgW - 1);
	const int16_t bottom = static_cast<int16_t>(WellTop + ImgH - 1);
	FillBox(WellLeft, WellTop, right, bottom, 0);
	PlotPoint(WellLeft, WellTop);
	PlotPoint(right, bottom);
	CaptureImage(WellLeft, WellTop, right, bottom, WellImage);

	// Both corners come from the image width: only a well 8 cells wide puts
	// this square on the screen, at its top-left corner.
	const int16_t corner = static_cast<int16_t>(20 - ImgW / 2);
	FillBox(corner, corner, corner + 19, corner + 19, 0);

	SpawnPiece();

	FlickerBase = 64;
	FlickerStep = 8;
	WobbleDue = DeadlineIn(8);
	ScrollDue = DeadlineIn(5);
}

int16_t PlayFrame() {
	RenderWell();
	AdvanceFlicker();
	UpdateEffectTimers();
	ComputeShift();
	Key = UpperCased(PollKey());
	HandleKey();
	ApplyGravity();
	CyclePalette();
	WaitFrame();
	return Key == KeyEsc ? 1 : 0;
}

void UpdateEffectTimers() {
	RunEffectTimer(WobbleOn, WobbleDue, 2, 5);
	RunEffectTimer(ScrollOn, ScrollDue, 12, 15);
}

// Independent tests on the same key; only the down arrow changes it, so that
// a piece that cannot go down locks in this same frame.
void HandleKey() {
	if (Key == KeyLeft && Fits(CurX - 1, CurY) == 1)
		CurX = static_cast<int16_t>((WellW + CurX - 1) % WellW);
	if (Key == KeyRight && Fits(CurX + 1, CurY) == 1)
		CurX = static_cast<int16_t>((CurX + 1) % WellW);
	if (Key == KeyDown) {
		if (Fits(CurX, CurY + 1) == 1)
			CurY++;
		else
			Key = KeySpace;
	}
	// Up turns only where the piece would fit one row higher.
	if (Key == KeyUp && Fits(CurX, CurY - 1) == 1) RotatePiece(1);
	if (Key == "Z") RotatePiece(-1);
	if (Key == "X") RotatePiece(1);
	if (Key == "A") WobbleOn = !WobbleOn;
	if (Key == "S") ScrollOn = !ScrollOn;
	if (Key == "F") FlashPalette();
	if (Key == KeySpace) LockPiece();
}

void ApplyGravity() {
	const double interval = WobbleOn ? DropInterval / 4 : DropInterval;
	if (ClockSeenFrom(LastDrop) - LastDrop > interval) {
		if (Fits(CurX, CurY + 1) == 1)
			CurY++;
		else
			LockPiece();
		// Read after the move or lock, so a flash or a spawn does not eat
		// into the next interval.
		LastDrop = Clock();
	}
}
