// The title screen: the plasma background is computed off-screen, pixel by
// pixel, while the title, a progress bar and a shimmering palette show.
#include "screens/title_screen.h"

#include <array>
#include <cmath>

#include "effects/palette_cycle.h"
#include "rules/game_state.h"
#include "screen_services.h"

namespace {

// Palette phase rate of the title screen (fixed, unlike the play's Speed).
constexpr double kTitleRate = 60.0;
// Text and bar frame colour, a fixed grey outside the animated range.
constexpr int16_t kTextColour = 1;

// Entries 2 to 255 take the rainbow at the current clock; entry 1 is left
// alone so the texts keep their grey.
void RefreshRainbow() { WriteRainbow(2, static_cast<float>(static_cast<double>(Clock()) * kTitleRate)); }

void PrintTitleTexts() {
	PrintAt(9, 14, "V U V I Z O Z A");
	PrintAt(10, 14, "CALCULATING....");
	PrintAt(16, 14, "- Orel Quantavin");
	PrintAt(20, 1, "   BEWARE:");
	PrintAt(21, 1, "  THIS GAME IS NOT FOR SANE PEOPLE!");
}

int16_t RoundToInt16(double value) { return static_cast<int16_t>(std::nearbyint(value)); }

// The horizontal wave's wavelength, stretched and squeezed from row to row.
double RowDivisor(double dy) { return 15.0f * std::cos(dy * 2.0f / 74.0f) + 37.0f; }
// The vertical wave's wavelength, varying from column to column.
double ColumnDivisor(double dx) { return 11.0f * std::sin(dx * 2.0f / 57.0f) + 31.0f; }

// Each divisor depends on the row or the column alone, so the picture keeps
// the last row's and every screen column's instead of recomputing them for
// each of its 64,000 pixels; the values are the same either way.
double CachedRowDivisor(float y) {
	static float row = std::nanf("");
	static double divisor = 0;
	if (!(y == row)) {
		row = y;
		divisor = RowDivisor(y);
	}
	return divisor;
}

double CachedColumnDivisor(float x) {
	static const std::array<double, 320> divisors = [] {
		std::array<double, 320> d{};
		for (int i = 0; i < 320; i++) d[i] = ColumnDivisor(i);
		return d;
	}();
	if (x >= 0 && x <= 319) {
		const int column = static_cast<int>(x);
		if (column == x) return divisors[column];
	}
	return ColumnDivisor(x);
}

}  // namespace

float Distance(float a, float b) {
	const double da = a, db = b;
	// The power 0.5 of the sum, taken as the square root: that is the power
	// correctly rounded, it rounds to the same float for every sum the
	// picture can produce, and it costs a fraction of a general power.
	return static_cast<float>(std::sqrt(da * da + db * db));
}

int16_t PlasmaValue(float x, float y) {
	const double dx = x, dy = y;
	// Concentric ripples around the centre.
	const double r = Distance(CentreY - y, CentreX - x);
	const double a = std::floor(63.0f * std::sin(r / 8.0f) + 64.0f);
	// A horizontal wave times a vertical one.
	const double s = std::sin(dx / CachedRowDivisor(y) * 2.0f);
	const double c = std::cos(dy / CachedColumnDivisor(x) * 2.0f);
	const double b = std::floor(s * c * 63.0f + 64.0f);
	return static_cast<int16_t>(a + b);
}

void ProgressBar(float p) {
	DrawBox(109, 89, 211, 111, kTextColour);
	for (float b = 0; b <= p; b += 1) {
		const int16_t x = RoundToInt16(110.0 + static_cast<double>(b));
		// Colours 0 and 1 are black and the text grey, so the first two lines
		// borrow colour 2.
		const int16_t colour = b <= 1 ? 2 : RoundToInt16(b);
		DrawLine(x, 90, x, 110, colour);
	}
}

void TitleScreen() {
	Image ScreenImage;
	ClearScreen();
	// Gives the block its 320 x 200 header; every pixel is rewritten below.
	CaptureWholeScreen(ScreenImage);

	RefreshRainbow();
	int16_t index = kTextColour, grey = 32;
	WriteDac(index, grey, grey, grey);

	SeedRandom(Clock());
	CentreX = RandomBelow(320);
	CentreY = RandomBelow(200);

	// Stays the drawing colour after the title, for the play screen's points.
	SetTextColour(kTextColour);
	PrintTitleTexts();

	uint8_t* pixel = ImagePixels(ScreenImage);
	for (float y = 0; y <= 199; y += 1) {
		for (float x = 0; x <= 319; x += 1) *pixel++ = static_cast<uint8_t>(PlasmaValue(x, y));
		ProgressBar(y / 2);
		RefreshRainbow();
		// The bar gains a line every second row; showing a frame each time
		// paces the title to about three seconds.
		if (std::fmod(y, 2.0f) == 0) WaitFrame();
	}

	PutImage(0, 0, ScreenImage);
}
