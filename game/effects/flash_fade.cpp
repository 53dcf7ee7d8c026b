// The two whole-palette transitions: the flash into a grey ramp and back
// that marks cleared rows, and the fade to black before the game ends. Both
// start from the palette as the hardware holds it and only touch the colour
// table, so the picture on the screen changes colour in place.
#include "effects/flash_fade.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "screen_services.h"

namespace {

struct Palette {
	int16_t c[256][3];  // red, green, blue
};

void ReadPalette(Palette& palette) {
	for (int16_t i = 0; i <= 255; i++) {
		int16_t index = i;
		ReadDac(index, palette.c[i][0], palette.c[i][1], palette.c[i][2]);
	}
}

// The ramp: black at both ends of the index range, white in the middle.
int16_t RampLevel(int16_t i) { return static_cast<int16_t>(63 - std::abs(128 - i) / 2); }

// toward / steps of the way from `from` to `to`, nearest with halves to even.
int16_t Blend(int16_t to, int16_t from, int16_t toward, int16_t steps) {
	const double value = static_cast<double>(to) * toward / steps +
	                     static_cast<double>(from) * (steps - toward) / steps;
	return static_cast<int16_t>(std::nearbyint(value));
}

// One pass: entries 1 to 255 a fraction toward / steps from `from` to `to`.
void WriteBlend(const Palette& to, const Palette& from, int16_t toward, int16_t steps) {
	for (int16_t i = 1; i <= 255; i++) {
		int16_t index = i;
		int16_t r = Blend(to.c[i][0], from.c[i][0], toward, steps);
		int16_t g = Blend(to.c[i][1], from.c[i][1], toward, steps);
		int16_t b = Blend(to.c[i][2], from.c[i][2], toward, steps);
		WriteDac(index, r, g, b);
	}
}

// Holds the ramp until the clock is more than 0.05 s past the reading
// rounded to a whole second. The test comes before the wait, so a hold whose
// time is already over takes no frame at all. Seen from the start value, so
// a hold that rounds up to midnight (86,400) still ends after the clock
// falls to 0.
void HoldRamp() {
	const auto start = static_cast<int32_t>(std::nearbyint(static_cast<double>(Clock())));
	while (!(ClockSeenFrom(start) - start > 0.05)) WaitFrame();
}

constexpr int16_t kStepsThere = 20;
constexpr int16_t kStepsBack = 10;

}  // namespace

void FlashPalette() {
	Palette saved{};
	Palette ramp{};
	ReadPalette(saved);
	for (int16_t i = 1; i <= 255; i++)
		ramp.c[i][0] = ramp.c[i][1] = ramp.c[i][2] = RampLevel(i);

	for (int16_t j = 0; j <= kStepsThere; j++) {
		WriteBlend(ramp, saved, j, kStepsThere);
		WaitFrame();
	}
	HoldRamp();
	for (int16_t j = 0; j <= kStepsBack; j++) {
		WriteBlend(saved, ramp, j, kStepsBack);
		WaitFrame();
	}
}

void FadeOut() {
	Palette saved{};
	ReadPalette(saved);
	float factor[256][3];
	for (int i = 0; i <= 255; i++)
		for (int k = 0; k < 3; k++) factor[i][k] = static_cast<float>(saved.c[i][k] / 63.0);

	for (int16_t s = 0; s <= 63; s++) {
		const double level = 63 - s;
		for (int16_t i = 0; i <= 255; i++) {
			int16_t index = i;
			int16_t rgb[3];
			for (int k = 0; k < 3; k++)
				rgb[k] = static_cast<int16_t>(std::floor(level * static_cast<double>(factor[i][k])));
			WriteDac(index, rgb[0], rgb[1], rgb[2]);
		}
		// The delay grows with the step, so the fade slows as it nears black.
		WaitFrame();
		BusyLoop(9 * (16 * s + 2));
	}
}
