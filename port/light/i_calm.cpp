// The calm presentation, made a frame at a time from the game's picture.
//
// What flashes in the game's pictures, as the flash report measures them:
// the colour table, which the whole picture shows (a cleared row or F turns
// it grey and back in some 33 frames, so at high frame rates, or with F held,
// many times a second; the rainbow also speeds up with every cleared row),
// and, over a large area, only the size selection with an arrow held, whose
// black rectangle of up to 40 % of the picture changes every frame. The
// piece's shimmer and the scrolling well change every frame too, but over
// too small a part of the picture to count.
//
// So the calm colour table follows the game's with three limits, all in game
// time: its light changes by at most 2 a second, so nothing is a cut (black
// to white takes half a second); an entry makes at most three transitions in
// any second, and beyond that goes only as far as makes none; and it holds no
// saturated red, which gets just enough green and blue to fall under the
// line. Colours move in a straight line of linear light, where light changes
// evenly and a move between two colours that are not saturated red never
// passes through one.
//
// A calm pixel takes the game's index at once, unless it is busy (its own
// changes made three transitions in the last second) while busy pixels cover
// 15 % of the picture, and the change would make another: then it keeps its
// index until one of those stops being so. A flicker on a small part of the
// picture is shown as it is, one over a large part slows down.
//
// Why that holds: a pixel whose own changes make at most three transitions
// in a second, under entries that make at most three, makes at most six,
// three flashes; the pixels that make more cover under 15 % of the picture,
// short of the quarter that a window needs.
#include "i_calm.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "i_colour.h"
#include "i_transition.h"

namespace {

constexpr int kPixels = kScreenW * kScreenH;
constexpr double kLightPerSecond = 2.0;
constexpr double kComponentPerSecond = 3.0;  // linear light, per component
constexpr int kEntryTransitions = 3;
constexpr int kBusyTransitions = 3;
constexpr int kBusyArea = kPixels * 15 / 100;
// A red at this share of R + G + B or more is lowered to it.
constexpr double kRedShare = 0.79;

struct Linear {
	double r, g, b;
};

Linear operator+(Linear a, Linear b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Linear operator-(Linear a, Linear b) { return {a.r - b.r, a.g - b.g, a.b - b.b}; }
Linear operator*(double s, Linear a) { return {s * a.r, s * a.g, s * a.b}; }
double Light(Linear c) { return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b; }

// The frames of a light's last few transitions, to count how many fell in
// the last second.
template <int N>
struct RecentTransitions {
	int64_t frame[N] = {};
	int next = 0;

	void Add(int64_t f) {
		frame[next] = f;
		next = (next + 1) % N;
	}
	// How many of the last N came at `from` or later (frames count from 1).
	int Since(int64_t from) const {
		int count = 0;
		for (const int64_t f : frame) count += f != 0 && f >= from;
		return count;
	}
};

int fps = 35;
int64_t frame = 0;
Linear entryState[256];
DacEntry calmPalette[256];
LightLevel entryLight[256];
LightRun entryRun[256];
// An entry that has come to the game's colour stays until that changes.
DacEntry gameColour[256];
bool arrived[256];
RecentTransitions<kEntryTransitions> entryRecent[256];
std::vector<uint8_t> calmPixels;
std::vector<LightRun> pixelRun;
// Each pixel's transitions in the last second, the frames' transitions (by
// pixel) still in it, and how many pixels are busy.
std::vector<uint16_t> pixelCount;
std::vector<std::vector<int>> ring;
int busy = 0;

Linear ToLinear(DacEntry c) { return {I_LinearLight(c.r), I_LinearLight(c.g), I_LinearLight(c.b)}; }

// Halfway in linear light between component values v - 1 and v (filled at
// the start).
std::array<double, 64> halfway;

// The 6-bit component nearest in linear light.
uint8_t Component(double linear) {
	return static_cast<uint8_t>(std::upper_bound(halfway.begin() + 1, halfway.end(), linear) - halfway.begin() - 1);
}

Linear WithoutSaturatedRed(Linear c) {
	const double least = c.r * (1 - kRedShare) / kRedShare;
	if (c.r <= 0 || c.g + c.b >= least) return c;
	const double raise = (least - c.g - c.b) / 2;
	return {c.r, c.g + raise, c.b + raise};
}

// Rounding may still land on a saturated red: a step more green and blue.
DacEntry Quantised(Linear c) {
	DacEntry q{Component(c.r), Component(c.g), Component(c.b)};
	while (I_SaturatedRed(q) && (q.g < 63 || q.b < 63)) {
		q.g = static_cast<uint8_t>(std::min(63, q.g + 1));
		q.b = static_cast<uint8_t>(std::min(63, q.b + 1));
	}
	return q;
}

// One calm entry a frame nearer the game's.
void StepEntry(int i, DacEntry game) {
	const Linear from = entryState[i];
	const Linear target = WithoutSaturatedRed(ToLinear(game));
	const Linear step = target - from;
	double share = 1;
	const double light = std::abs(Light(step));
	const double component = std::max({std::abs(step.r), std::abs(step.g), std::abs(step.b)});
	if (light > 0) share = std::min(share, kLightPerSecond / fps / light);
	if (component > 0) share = std::min(share, kComponentPerSecond / fps / component);
	// Most steps of the rainbow arrive at once, at the game's own colour.
	const bool asTheGame = share == 1 && !I_SaturatedRed(game);
	DacEntry next = asTheGame ? game : Quantised(from + share * step);
	if (entryRecent[i].Since(frame - fps + 1) >= kEntryTransitions && entryRun[i].WouldCount(I_LightLevel(next))) {
		// Light changes one way along the step, so the shares that count no
		// transition come first: find where they end.
		double counts = share, none = 0;
		for (int k = 0; k < 16; k++) {
			const double mid = (counts + none) / 2;
			(entryRun[i].WouldCount(I_LightLevel(Quantised(from + mid * step))) ? counts : none) = mid;
		}
		share = none;
		next = Quantised(from + share * step);
	}
	entryState[i] = share == 1 ? target : from + share * step;
	arrived[i] = share == 1;
	calmPalette[i] = next;
	entryLight[i] = I_LightLevel(next);
	if (entryRun[i].Follow(entryLight[i])) entryRecent[i].Add(frame);
}

void CountPixel(int p, int by) {
	const bool wasBusy = pixelCount[p] >= kBusyTransitions;
	pixelCount[p] = static_cast<uint16_t>(pixelCount[p] + by);
	busy += (pixelCount[p] >= kBusyTransitions) - wasBusy;
}

void Start(const uint8_t* pixels, const DacEntry* palette) {
	for (int i = 0; i < 256; i++) {
		entryState[i] = WithoutSaturatedRed(ToLinear(palette[i]));
		calmPalette[i] = Quantised(entryState[i]);
		entryLight[i] = I_LightLevel(calmPalette[i]);
		entryRun[i].Start(entryLight[i]);
		entryRecent[i] = {};
		gameColour[i] = palette[i];
		arrived[i] = true;
	}
	calmPixels.assign(pixels, pixels + kPixels);
	pixelRun.resize(kPixels);
	for (int p = 0; p < kPixels; p++) pixelRun[p].Start(entryLight[pixels[p]]);
	pixelCount.assign(kPixels, 0);
	ring.assign(static_cast<size_t>(fps), {});
	busy = 0;
}

}  // namespace

void I_CalmStart(int framesPerSecond) {
	fps = std::max(1, framesPerSecond);
	frame = 0;
	for (int v = 1; v < 64; v++)
		halfway[v] = (I_LinearLight(static_cast<uint8_t>(v - 1)) + I_LinearLight(static_cast<uint8_t>(v))) / 2;
	// A black picture until the first frame.
	calmPixels.assign(kPixels, 0);
	for (DacEntry& entry : calmPalette) entry = {0, 0, 0};
}

bool I_CalmFrame(const uint8_t* pixels, const DacEntry* palette) {
	frame++;
	if (frame == 1) {
		Start(pixels, palette);
		return true;
	}
	bool changed = false;
	for (int i = 0; i < 256; i++) {
		if (arrived[i] && palette[i] == gameColour[i]) continue;
		gameColour[i] = palette[i];
		const DacEntry before = calmPalette[i];
		StepEntry(i, palette[i]);
		changed = changed || calmPalette[i] != before;
	}
	// The frame a second back leaves the last second.
	std::vector<int>& events = ring[static_cast<size_t>(frame % fps)];
	for (const int p : events) CountPixel(p, -1);
	events.clear();
	// A pixel's light is followed at its own changes only: the light it has
	// drifted to with the colour table, then the light it changes to. That
	// tells the transitions its changes make; the colour table's are held to
	// their own limit above.
	uint8_t* const calm = calmPixels.data();
	LightRun* const runs = pixelRun.data();
	for (int block = 0; block < kPixels; block += 8) {
		// Most of the picture matches from one frame to the next.
		uint64_t mine, theirs;
		std::memcpy(&mine, calm + block, 8);
		std::memcpy(&theirs, pixels + block, 8);
		if (mine == theirs) continue;
		for (int p = block; p < block + 8; p++) {
			const uint8_t game = pixels[p];
			if (game == calm[p]) continue;
			LightRun& run = runs[p];
			run.Follow(entryLight[calm[p]]);
			if (pixelCount[p] >= kBusyTransitions && busy >= kBusyArea && run.WouldCount(entryLight[game])) continue;
			calm[p] = game;
			changed = true;
			if (run.Follow(entryLight[game])) {
				CountPixel(p, 1);
				events.push_back(p);
			}
		}
	}
	return changed;
}

const uint8_t* I_CalmPixels() { return calmPixels.data(); }
const DacEntry* I_CalmPalette() { return calmPalette; }
