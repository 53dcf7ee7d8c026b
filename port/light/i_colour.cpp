// The sRGB measures of the table's colours. There are only 64 component
// values, so the curve is worked out once for each.
#include "i_colour.h"

#include <array>
#include <cmath>

namespace {

const std::array<double, 64> kLinear = [] {
	std::array<double, 64> t{};
	for (int v = 0; v < 64; v++) {
		const double c = I_Widen6(static_cast<uint8_t>(v)) / 255.0;
		t[v] = c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
	}
	return t;
}();

// D65, the white of the sRGB screen.
constexpr Chromaticity kWhitePoint{0.1978f, 0.4683f};

}  // namespace

double I_LinearLight(uint8_t component) { return kLinear[component & 63]; }

double I_RelativeLuminance(DacEntry colour) {
	return 0.2126 * I_LinearLight(colour.r) + 0.7152 * I_LinearLight(colour.g) + 0.0722 * I_LinearLight(colour.b);
}

bool I_SaturatedRed(DacEntry colour) {
	const double r = I_LinearLight(colour.r), g = I_LinearLight(colour.g), b = I_LinearLight(colour.b);
	return r > 0 && r >= 0.8 * (r + g + b);
}

Chromaticity I_Chromaticity(DacEntry colour) {
	const double r = I_LinearLight(colour.r), g = I_LinearLight(colour.g), b = I_LinearLight(colour.b);
	const double x = 0.4124 * r + 0.3576 * g + 0.1805 * b;
	const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
	const double z = 0.0193 * r + 0.1192 * g + 0.9505 * b;
	const double d = x + 15 * y + 3 * z;
	if (d <= 0) return kWhitePoint;
	return {static_cast<float>(4 * x / d), static_cast<float>(9 * y / d)};
}
