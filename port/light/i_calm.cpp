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
// The calm picture always has the game's indices, so it never shows a shape
// the game's picture does not. Where a large part of it flickers, the whole
// picture is dimmed instead, every colour shown at under a tenth of its
// light, where no change of index makes a transition. A pixel is busy when
// its own changes (of index) made three transitions in the last second while
// shown undimmed; when busy pixels cover 15 % of the picture, the light falls
// at once, so that the flicker's next change is already dim. It comes back
// no sooner than a second after it fell, while the pixels whose own changes
// made a transition in the last quarter of a second cover less than 15 %, at
// 2 a second, the colour table's own pace and within its limit on
// transitions; if busy pixels cover 15 % again meanwhile, it falls again. A
// flicker on a small part of the picture is shown as it is.
//
// Why that holds: in a second, a pixel's light moves with its colour and
// with its own changes, and a frame moves it once. Its colour makes at most
// three transitions. Its own changes make at most three while they are
// shown: the third finds the pixel busy, and if busy pixels then cover 15 %
// of the picture, the fall comes in the same frame, one move with the third
// (and for a pixel that made fewer, the fall is at most one more); if they
// cover less, the pixel is one of too few to count. While dimmed, nothing
// makes a transition, and two falls are more than a second apart, so the
// changes shown before one are out of the second when the light comes back.
// So at most six transitions, three flashes.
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
// Dimmed, white shows at this light, so that any two colours are less than
// a transition apart, with room for rounding.
constexpr double kDimmed = 0.09;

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
// Each entry as it would show undimmed: where it is in linear light, its
// colour and that colour's light, which a pixel's own changes are measured
// in. An entry that has come to the game's colour stays until that changes.
Linear entryState[256];
DacEntry fullColour[256];
LightLevel entryLight[256];
DacEntry gameColour[256];
bool arrived[256];
// Each entry as it is shown, dimmed or not: its light's run and the frames
// of its last transitions, which its limit counts (a fall counts there too,
// though it is never refused).
DacEntry calmPalette[256];
LightRun entryRun[256];
RecentTransitions<kEntryTransitions> entryRecent[256];
// How far the light is shown, 1 or down to kDimmed, and the frame it last
// fell.
double gain = 1;
int64_t fellAt = 0;
std::vector<uint8_t> calmPixels;
// Each pixel's own changes: their light's run; the transitions they made
// in the last second while shown undimmed, and in the last quarter of a
// second at all (no more than a frame's one in each of its frames); the
// pixels of each frame's transitions still in those; and how many pixels
// are busy, and how many made a transition lately.
std::vector<LightRun> pixelRun;
std::vector<uint16_t> pixelShown;
std::vector<uint8_t> pixelLately;
std::vector<std::vector<uint32_t>> shownRing, latelyRing;
int busy = 0, changing = 0;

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

// An entry at `state`, whose undimmed colour is `full`, as shown at a gain.
DacEntry Shown(Linear state, DacEntry full, double at) { return at >= 1 ? full : Quantised(at * state); }

// One calm entry a frame nearer the game's, as it would show undimmed.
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
	const auto counts = [&](double s, DacEntry full) {
		return entryRun[i].WouldCount(I_LightLevel(Shown(from + s * step, full, gain)));
	};
	if (entryRecent[i].Since(frame - fps + 1) >= kEntryTransitions && counts(share, next)) {
		// Light changes one way along the step, so the shares that count no
		// transition come first: find where they end.
		double counting = share, none = 0;
		for (int k = 0; k < 16; k++) {
			const double mid = (counting + none) / 2;
			(counts(mid, Quantised(from + mid * step)) ? counting : none) = mid;
		}
		share = none;
		next = Quantised(from + share * step);
	}
	entryState[i] = share == 1 ? target : from + share * step;
	arrived[i] = share == 1;
	fullColour[i] = next;
	entryLight[i] = I_LightLevel(next);
}

// Whether an entry that has made its three transitions would make another
// at this gain.
bool AnyWouldCount(double at) {
	for (int i = 0; i < 256; i++)
		if (entryRecent[i].Since(frame - fps + 1) >= kEntryTransitions &&
		    entryRun[i].WouldCount(I_LightLevel(Shown(entryState[i], fullColour[i], at))))
			return true;
	return false;
}

// The gain for this frame, from how much of the picture is busy.
void FollowBusy() {
	if (busy >= kBusyArea) {
		if (gain > kDimmed) fellAt = frame;
		gain = kDimmed;
	} else if (gain < 1 && frame - fellAt >= fps && changing < kBusyArea) {
		const double up = std::min(1.0, gain + kLightPerSecond / fps);
		if (!AnyWouldCount(up)) gain = up;
	}
}

// One of a pixel's own transitions at this frame, and the frames they leave
// the last quarter of a second and the last second.
void Transition(uint32_t p, bool undimmed) {
	changing += pixelLately[p]++ == 0;
	latelyRing[static_cast<size_t>(frame % static_cast<int64_t>(latelyRing.size()))].push_back(p);
	if (!undimmed) return;
	busy += ++pixelShown[p] == kBusyTransitions;
	shownRing[static_cast<size_t>(frame % fps)].push_back(p);
}

void LeaveLately(std::vector<uint32_t>* events) {
	for (const uint32_t p : *events) changing -= --pixelLately[p] == 0;
	events->clear();
}

void LeaveShown(std::vector<uint32_t>* events) {
	for (const uint32_t p : *events) busy -= pixelShown[p]-- == kBusyTransitions;
	events->clear();
}

void Start(const uint8_t* pixels, const DacEntry* palette) {
	for (int i = 0; i < 256; i++) {
		entryState[i] = WithoutSaturatedRed(ToLinear(palette[i]));
		fullColour[i] = calmPalette[i] = Quantised(entryState[i]);
		entryLight[i] = I_LightLevel(calmPalette[i]);
		entryRun[i].Start(entryLight[i]);
		entryRecent[i] = {};
		gameColour[i] = palette[i];
		arrived[i] = true;
	}
	gain = 1;
	fellAt = 0;
	calmPixels.assign(pixels, pixels + kPixels);
	pixelRun.resize(kPixels);
	for (int p = 0; p < kPixels; p++) pixelRun[p].Start(entryLight[pixels[p]]);
	pixelShown.assign(kPixels, 0);
	pixelLately.assign(kPixels, 0);
	shownRing.assign(static_cast<size_t>(fps), {});
	latelyRing.assign(static_cast<size_t>(std::max(1, fps / 4)), {});
	busy = changing = 0;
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
	bool stepped[256] = {};
	for (int i = 0; i < 256; i++) {
		if (arrived[i] && palette[i] == gameColour[i]) continue;
		gameColour[i] = palette[i];
		StepEntry(i, palette[i]);
		stepped[i] = true;
	}
	// The frame a quarter of a second back leaves the last quarter, the one a
	// second back the last second.
	LeaveLately(&latelyRing[static_cast<size_t>(frame % static_cast<int64_t>(latelyRing.size()))]);
	LeaveShown(&shownRing[static_cast<size_t>(frame % fps)]);
	// Changes count as shown unless the last frame was dimmed: at a fall, the
	// frame's own changes count still.
	const bool undimmed = gain > kDimmed;
	// A pixel's light is followed at its own changes only: the light it has
	// drifted to with the colour table, then the light it changes to, both
	// undimmed. That tells the transitions its changes would make, dimmed
	// or not; the colour table's are held to their own limit.
	bool changed = false;
	uint8_t* const calm = calmPixels.data();
	LightRun* const runs = pixelRun.data();
	for (int block = 0; block < kPixels; block += 8) {
		// Most of the picture matches from one frame to the next.
		uint64_t mine, theirs;
		std::memcpy(&mine, calm + block, 8);
		std::memcpy(&theirs, pixels + block, 8);
		if (mine == theirs) continue;
		changed = true;
		for (int p = block; p < block + 8; p++) {
			const uint8_t game = pixels[p];
			if (game == calm[p]) continue;
			LightRun& run = runs[p];
			run.Follow(entryLight[calm[p]]);
			calm[p] = game;
			if (run.Follow(entryLight[game])) Transition(static_cast<uint32_t>(p), undimmed);
		}
	}
	const double before = gain;
	FollowBusy();
	for (int i = 0; i < 256; i++) {
		if (!stepped[i] && gain == before) continue;
		const DacEntry shown = Shown(entryState[i], fullColour[i], gain);
		if (shown == calmPalette[i]) continue;
		calmPalette[i] = shown;
		changed = true;
		if (entryRun[i].Follow(I_LightLevel(shown))) entryRecent[i].Add(frame);
	}
	return changed;
}

const uint8_t* I_CalmPixels() { return calmPixels.data(); }
const DacEntry* I_CalmPalette() { return calmPalette; }
