// The drifting rainbow: entries 1 to 255 recomputed from the clock on every
// call, so a change of Speed shows at once. Entry 0 stays black.
#include "effects/palette_cycle.h"

#include <cmath>

#include "rules/game_state.h"
#include "screen_services.h"

namespace {

// Not pi: the entry phase uses this single-precision constant, so 255
// entries span a little less than a full turn.
constexpr float kHalfTurn = 3.1415f;

// The three waves' time divisors; different, so they drift against each other.
constexpr double kRedDivisor = 74.0;
constexpr double kGreenDivisor = 63.0;
constexpr double kBlueDivisor = 81.0;

int16_t Floored(double value) { return static_cast<int16_t>(std::floor(value)); }

// The three waves' phase angles at time t, shared by all entries of a call.
struct WaveTimes {
	double red, green, blue;
};

WaveTimes TimesAt(float t) {
	const double time = static_cast<double>(t);
	return {time / kRedDivisor, time / kGreenDivisor, time / kBlueDivisor};
}

Rgb16 ColourAt(int16_t i, const WaveTimes& times) {
	const double phase = static_cast<double>(i) * static_cast<double>(kHalfTurn) / 128.0;
	return {Floored(31.0 * std::cos(phase + times.red) + 32.0),
	        Floored(31.0 * std::sin(phase + times.green) + 32.0),
	        Floored(32.0 - 31.0 * std::cos(phase + times.blue))};
}

}  // namespace

Rgb16 RainbowColour(int16_t i, float t) { return ColourAt(i, TimesAt(t)); }

void WriteRainbow(int16_t first, float t) {
	const WaveTimes times = TimesAt(t);
	for (int16_t i = first; i <= 255; i++) {
		Rgb16 colour = ColourAt(i, times);
		int16_t index = i;
		WriteDac(index, colour.r, colour.g, colour.b);
	}
}

void CyclePalette() { WriteRainbow(1, static_cast<float>(static_cast<double>(Clock()) * Speed)); }
