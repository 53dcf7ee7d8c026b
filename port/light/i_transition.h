// The rule that tells a transition in a light, shared by the flash analyser
// and the calm presentation, so that what the one holds back is exactly what
// the other counts.
//
// A transition runs from one turning point (a peak or a valley) to the next,
// however many frames it takes. A light keeps the turning point its current
// run left from, the extreme the run has reached so far, and whether the run
// has been counted. The run extends while the light goes on the same way;
// only when the light comes back 0.10 from that extreme has the extreme
// become a turning point, and a new run starts there. A run is counted once,
// at the frame where it is 0.10 away from its turning point with the darker
// end below 0.80. So a fast ramp counts however small its steps, a slow fade
// counts once however long it takes, and wobbles under 0.10 never count.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "i_colour.h"

// Light in steps of 1/65535 of the whole range: finer than any colour of
// the table tells apart, and small enough to keep for every pixel.
using LightLevel = uint16_t;
inline LightLevel ToLightLevel(double luminance) {
	return static_cast<LightLevel>(std::lround(std::clamp(luminance, 0.0, 1.0) * 65535));
}
// A colour's light, as the report counts it and the calm presentation holds it.
inline LightLevel I_LightLevel(DacEntry colour) { return ToLightLevel(I_RelativeLuminance(colour)); }

constexpr int kTransitionStep = 6554;  // 0.10
constexpr int kDarkerBelow = 52428;    // 0.80

struct LightRun {
	LightLevel turn = 0;     // before the first change of 0.10: the lowest light so far
	LightLevel extreme = 0;  // before it: the highest
	int8_t direction = 0;    // 0 before the first change, then +1 or -1
	bool counted = false;

	void Start(LightLevel light) { *this = {light, light, 0, false}; }
	// Follows the light to its next value: the direction of a transition
	// counted at this value, or 0. Every pixel may take it every frame, so it
	// is written here, where the loops can inline it.
	int Follow(LightLevel light) {
		if (direction == 0) {
			turn = std::min(turn, light);
			extreme = std::max(extreme, light);
			if (light - turn >= kTransitionStep) {
				direction = 1;
			} else if (extreme - light >= kTransitionStep) {
				direction = -1;
				turn = extreme;
			} else {
				return 0;
			}
			extreme = light;
			counted = false;
		} else if (direction > 0 ? light >= extreme : light <= extreme) {
			extreme = light;
		} else if (std::abs(extreme - light) >= kTransitionStep) {
			direction = static_cast<int8_t>(-direction);
			turn = extreme;
			extreme = light;
			counted = false;
		}
		if (counted || std::abs(extreme - turn) < kTransitionStep || std::min(extreme, turn) >= kDarkerBelow)
			return 0;
		counted = true;
		return direction;
	}
	// Whether the next value would count a transition.
	bool WouldCount(LightLevel light) const {
		LightRun next = *this;
		return next.Follow(light) != 0;
	}
};
