// Checks that every value the game computes with the maths library (sin,
// cos, sqrt, floor, fmod, nearbyint) comes out the same in the native build
// and in the browser build, whose library is not glibc's. It runs the game's
// own functions over the inputs they can meet and prints FNV-1a 64 digests
// on standard output (timings go to standard error): build it both ways, run
// the same commands and compare the outputs line by line. The machine's run
// (i_system.cpp) is replaced by a frame boundary that only counts frames.
//
//   SRC="tools/libm_check.cpp game/effects/palette_cycle.cpp game/effects/flash_fade.cpp
//        game/screens/title_screen.cpp game/rules/game_state.cpp services/screen_services.cpp
//        machine/i_clock.cpp machine/i_random.cpp machine/i_video.cpp
//        machine/i_font.cpp machine/i_keyboard.cpp"
//   INC="-Igame -Iservices -Imachine -Iport -Idisplay"
//   g++ -std=c++20 -O2 -Wall -Wextra $INC $SRC -o /tmp/libmcheck/native
//   NODE_PATH=/usr/share/nodejs em++ -std=c++20 -O2 -Wall -Wextra $INC $SRC
//       -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1 -sSINGLE_FILE=1 -o /tmp/libmcheck/wasm.js
//   /tmp/libmcheck/native plasma   and   node /tmp/libmcheck/wasm.js plasma
// (SINGLE_FILE keeps the module inside the .js: without it, this Emscripten
// under Node 18 or later tries to fetch() the .wasm by its path and fails.)
//
// Commands (the speeds S are the play's 10, 20, ...; the title's rate is 60):
//   plasma              both terms of the title picture for every centre, and
//                       whole pictures for a few centres
//   title N             N whole title screens (every frame's picture and colour
//                       table), start clocks spread over the day
//   others              the clock, seeding and the centres, flash and fade
//   palette S...        the rainbow at every clock reading, speeds S...
//   palette-all S...    the same at every hundredth of the day
//   palette-raw S...    the rainbow's sin and cos results themselves, and the
//                       values they leave within one unit of another colour
//   palette-chunks S B  block B (65,536 ticks) of speed S in chunks of 256 ticks
//   palette-detail S K0 K1  every entry for ticks K0 to K1 - 1
//   plasma-detail       every plasma term with its sin and cos results
// A palette speed takes about 35 s natively and 40 s under Node; all speeds
// up to 500 on 10 cores, both builds at once, take about 8 minutes:
//   seq 10 10 500 | xargs -P 5 -I{} /tmp/libmcheck/native palette {} | sort >native.txt
//   seq 10 10 500 | xargs -P 5 -I{} node /tmp/libmcheck/wasm.js palette {} | sort >wasm.txt
// A differing block is found again with palette-chunks, then palette-detail.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "effects/flash_fade.h"
#include "effects/palette_cycle.h"
#include "i_clock.h"
#include "i_random.h"
#include "i_system.h"
#include "i_video.h"
#include "rules/game_state.h"
#include "screens/title_screen.h"
#include "screen_services.h"

namespace {

struct Fnv {
	uint64_t h = 0xcbf29ce484222325ULL;
	void Byte(uint8_t b) { h = (h ^ b) * 0x100000001b3ULL; }
	void U64(uint64_t v) {
		for (int i = 0; i < 8; i++) Byte(static_cast<uint8_t>(v >> (8 * i)));
	}
	void I16(int16_t v) {
		Byte(static_cast<uint8_t>(v));
		Byte(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
	}
	void F64(double v) { U64(Bits(v)); }
	void F32(float v) { U64(Bits(static_cast<double>(v))); }
	static uint64_t Bits(double v) {
		uint64_t b;
		std::memcpy(&b, &v, sizeof b);
		return b;
	}
};

Fnv frameDigest;
int64_t framesShown = 0;
double busySeconds = 0;

// A frame: the picture and the colour table as the display would show them.
void DigestMachine(Fnv& d) {
	const uint8_t* screen = I_Screen();
	for (int i = 0; i < kScreenW * kScreenH; i++) d.Byte(screen[i]);
	for (int i = 0; i < 256; i++) {
		const DacEntry e = I_GetDac(i);
		d.Byte(e.r), d.Byte(e.g), d.Byte(e.b);
	}
}

double Seconds(std::chrono::steady_clock::time_point since) {
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The start clock that puts the timer on tick k.
double TickStart(int64_t k) { return (static_cast<double>(k) + 0.5) * 65536.0 / 1193182.0; }

void StartClock(double start, int fps = 35) {
	I_SetClockStart(start);
	I_SetFramesPerSecond(fps);
	I_SetFrameCount(0);
	busySeconds = 0;
}

// Clock() at every timer tick of the day: all the readings the game can see.
const std::vector<float>& TickClocks() {
	static const std::vector<float> clocks = [] {
		std::vector<float> c;
		for (int64_t k = 0; TickStart(k) < 86400.0; k++) {
			StartClock(TickStart(k));
			c.push_back(Clock());
		}
		return c;
	}();
	return clocks;
}

const std::vector<float>& AllHundredths() {
	static const std::vector<float> clocks = [] {
		std::vector<float> c(8640000);
		for (int h = 0; h < 8640000; h++) c[h] = static_cast<float>(h / 100.0);
		return c;
	}();
	return clocks;
}

float PhaseTime(float clock, int speed) {
	return static_cast<float>(static_cast<double>(clock) * speed);
}

// How close the floored values come to changing. A value's margin is its
// distance from the nearest integer; a value is fragile when its sin or cos
// result one unit in the last place up or down, as another library may
// round it, would floor to another integer. Fragile values are listed, so
// two builds' lists show whether they met them with the same result.
struct Fragility {
	double least = 1.0;
	int64_t integers = 0, fragile = 0;
	std::string where;
	// where() names the value; it is called only for a value to be reported.
	template <class Value, class Where>
	void See(double trig, Value value, Where where, bool list) {
		const double v = value(trig);
		const double m = std::min(v - std::floor(v), std::ceil(v) - v);
		if (m == 0) integers++;
		if (m != 0 && m < least) {
			least = m;
			this->where = where();
		}
		if (m > 1e-9) return;
		for (double towards : {-2.0, 2.0}) {
			const double other = std::nextafter(trig, towards);
			if (std::fabs(other) > 1 || std::floor(value(other)) == std::floor(v)) continue;
			fragile++;
			if (list)
				std::printf("fragile %s result %a floored %g, %a would give %g\n", where().c_str(), trig,
				            std::floor(v), other, std::floor(value(other)));
			return;
		}
	}
	void Print(const char* label) const {
		std::printf("%s fragile %lld, integer values %lld, least margin %.3e at %s\n", label,
		            static_cast<long long>(fragile), static_cast<long long>(integers), least, where.c_str());
	}
};

// The formulas of the title picture's terms, for their sin and cos results.
double RawRowDivisor(double dy) { return 15.0f * std::cos(dy * 2.0f / 74.0f) + 37.0f; }
double RawColumnDivisor(double dx) { return 11.0f * std::sin(dx * 2.0f / 57.0f) + 31.0f; }

// Every pixel's distance from every centre is sqrt(a^2 + b^2) with a up to
// 319 and b up to 199, so the ripple term takes one value per distinct sum.
// The game's value for a sum comes from the pixel (0, 0), whose other term
// is exactly 64 (sin 0), with the centre at (a, b).
std::vector<int16_t> RippleTerms(bool detail, bool print) {
	std::vector<int> first(319 * 319 + 199 * 199 + 1, -1);
	for (int a = 0; a <= 319; a++)
		for (int b = 0; b <= 199; b++)
			if (first[a * a + b * b] < 0) first[a * a + b * b] = a * 256 + b;
	std::vector<int16_t> term(first.size(), -1);
	Fnv game, distance, raw;
	Fragility fragility;
	int64_t sums = 0;
	std::vector<float> radii;
	for (size_t s = 0; s < first.size(); s++) {
		if (first[s] < 0) continue;
		sums++;
		const int a = first[s] / 256, b = first[s] % 256;
		CentreX = static_cast<float>(a);
		CentreY = static_cast<float>(b);
		term[s] = static_cast<int16_t>(PlasmaValue(0, 0) - 64);
		const float radius = Distance(static_cast<float>(b), static_cast<float>(a));
		radii.push_back(radius);
		const double r = radius;
		const double sine = std::sin(r / 8.0f);
		game.I16(term[s]);
		distance.F32(radius);
		raw.F64(sine);
		fragility.See(
		    sine, [](double v) { return 63.0f * v + 64.0f; }, [s] { return "A sum " + std::to_string(s); },
		    print);
		if (detail) std::printf("A %zu %a %d %a\n", s, r, term[s], sine);
	}
	std::sort(radii.begin(), radii.end());
	const auto distinct = std::unique(radii.begin(), radii.end()) - radii.begin();
	if (print) {
		std::printf("plasma A: %lld sums, %lld distinct radii\n", static_cast<long long>(sums),
		            static_cast<long long>(distinct));
		std::printf("plasma A game %016llx distance %016llx raw-sin %016llx\n",
		            static_cast<unsigned long long>(game.h), static_cast<unsigned long long>(distance.h),
		            static_cast<unsigned long long>(raw.h));
		fragility.Print("plasma A");
	}
	return term;
}

void CheckPlasma(bool detail) {
	const std::vector<int16_t> ripple = RippleTerms(detail, true);

	// The wave term, the same for every centre: the picture at centre (0, 0)
	// less the ripple term of each pixel.
	CentreX = CentreY = 0;
	Fnv game, raw;
	Fragility fragility;
	std::vector<int16_t> wave(kScreenW * kScreenH);
	for (int y = 0; y < kScreenH; y++)
		for (int x = 0; x < kScreenW; x++) {
			const int16_t p = PlasmaValue(static_cast<float>(x), static_cast<float>(y));
			wave[y * kScreenW + x] = static_cast<int16_t>(p - ripple[x * x + y * y]);
			const double row = RawRowDivisor(y), column = RawColumnDivisor(x);
			const double s = std::sin(x / row * 2.0f), c = std::cos(y / column * 2.0f);
			game.I16(wave[y * kScreenW + x]);
			raw.F64(row), raw.F64(column), raw.F64(s), raw.F64(c);
			const auto where = [x, y] { return "B " + std::to_string(x) + "," + std::to_string(y); };
			fragility.See(
			    s, [c](double v) { return v * c * 63.0f + 64.0f; }, [&] { return where() + " sin"; }, true);
			fragility.See(
			    c, [s](double v) { return s * v * 63.0f + 64.0f; }, [&] { return where() + " cos"; }, true);
			if (detail)
				std::printf("B %d %d %d %a %a %a %a\n", x, y, wave[y * kScreenW + x], row, column, s, c);
		}
	std::printf("plasma B game %016llx raw-divisors-sin-cos %016llx\n",
	            static_cast<unsigned long long>(game.h), static_cast<unsigned long long>(raw.h));
	fragility.Print("plasma B");

	// Whole pictures, and a check that each is the sum of the two terms.
	const int centres[][2] = {{0, 0}, {319, 199}, {160, 100}, {37, 151}, {288, 3}, {1, 198}};
	int64_t mismatches = 0;
	for (const auto& centre : centres) {
		CentreX = static_cast<float>(centre[0]);
		CentreY = static_cast<float>(centre[1]);
		Fnv picture;
		for (int y = 0; y < kScreenH; y++)
			for (int x = 0; x < kScreenW; x++) {
				const int16_t p = PlasmaValue(static_cast<float>(x), static_cast<float>(y));
				const int dx = centre[0] - x, dy = centre[1] - y;
				if (p != ripple[dx * dx + dy * dy] + wave[y * kScreenW + x]) mismatches++;
				picture.I16(p);
			}
		std::printf("plasma P centre %d,%d %016llx\n", centre[0], centre[1],
		            static_cast<unsigned long long>(picture.h));
	}
	std::printf("plasma P pixels not the sum of the terms: %lld\n", static_cast<long long>(mismatches));
}

void CheckTitles(int runs) {
	const int64_t ticks = static_cast<int64_t>(TickClocks().size());
	Fnv all;
	for (int j = 0; j < runs; j++) {
		const int64_t k = j * (ticks / runs) + j % 7;
		StartClock(TickStart(k));
		I_ResetRandom();
		I_LeaveGraphicsMode();
		SetGraphicsMode();
		frameDigest = Fnv{};
		framesShown = 0;
		TitleScreen();
		I_FrameBoundary();  // the finished picture
		all.U64(frameDigest.h);
		std::printf("title tick %lld centre %g,%g frames %lld %016llx\n", static_cast<long long>(k),
		            CentreX, CentreY, static_cast<long long>(framesShown),
		            static_cast<unsigned long long>(frameDigest.h));
	}
	std::printf("title %d runs %016llx\n", runs, static_cast<unsigned long long>(all.h));
}

void CheckOthers() {
	// The clock at every frame rate, from starts that include midnight's wrap.
	Fnv clock;
	const double starts[] = {0.0, 0.005, 1234.5678, 43200.5, 86399.9, 86399.995};
	for (int fps = 1; fps <= 1000; fps++)
		for (double start : starts) {
			StartClock(start, fps);
			for (int64_t f = 0; f < 20000; f++) clock.F64(I_ClockAtFrame(f));
		}
	StartClock(0.0, 35);
	for (int64_t f = 0; f <= 35 * 86400 + 35 * 60; f++) clock.F64(I_ClockAtFrame(f));
	std::printf("others clock %016llx\n", static_cast<unsigned long long>(clock.h));

	// The readings against the tick formula, the seed and the title's centre
	// at every reading, and the clock as seen from the timers' deadlines.
	const std::vector<float>& clocks = TickClocks();
	int64_t off = 0;
	Fnv readings, seeds, seen;
	for (size_t k = 0; k < clocks.size(); k++) {
		const int64_t hundredths = static_cast<int64_t>(k) * 6553600 / 1193182;
		if (clocks[k] != static_cast<float>(hundredths / 100.0)) off++;
		readings.F32(clocks[k]);
		SeedRandom(clocks[k]);
		seeds.I16(RandomBelow(320)), seeds.I16(RandomBelow(200));
		for (int n = 0; n < 4; n++) seeds.F32(Random());
		StartClock(TickStart(static_cast<int64_t>(k)));
		const double deadlines[] = {0.0, 43200.0, 86399.0, std::nearbyint(static_cast<double>(clocks[k]))};
		for (double d : deadlines) seen.F64(ClockSeenFrom(d));
	}
	std::printf("others readings %zu, last %.2f, not the tick formula %lld, %016llx\n", clocks.size(),
	            static_cast<double>(clocks.back()), static_cast<long long>(off),
	            static_cast<unsigned long long>(readings.h));
	std::printf("others seeds-centres %016llx seen-from %016llx\n",
	            static_cast<unsigned long long>(seeds.h), static_cast<unsigned long long>(seen.h));

	Fnv below;
	I_ResetRandom();
	for (int pass = 0; pass < 1000; pass++)
		for (int16_t n = 1; n <= 320; n++) below.I16(RandomBelow(n));
	std::printf("others random-below %016llx\n", static_cast<unsigned long long>(below.h));

	// Flash and fade from palettes that put every 6-bit value into every
	// component (22 x 3 values cover 0..63), with hold times that end on
	// either side of midnight.
	frameDigest = Fnv{};
	const double flashStarts[] = {0.0, 100.37, 86399.5};
	for (double start : flashStarts)
		for (int j = 0; j < 22; j++) {
			StartClock(start);
			for (int i = 0; i < 256; i++) I_SetDac(i, (3 * j + i) % 64, (3 * j + i + 1) % 64, (3 * j + i + 2) % 64);
			FlashPalette();
			DigestMachine(frameDigest);
		}
	std::printf("others flash %016llx\n", static_cast<unsigned long long>(frameDigest.h));
	frameDigest = Fnv{};
	framesShown = 0;
	for (int j = 0; j < 22; j++) {
		StartClock(0.0);
		for (int i = 0; i < 256; i++) I_SetDac(i, (3 * j + i) % 64, (5 * j + i + 1) % 64, (7 * j + i + 2) % 64);
		FadeOut();
		DigestMachine(frameDigest);
	}
	std::printf("others fade %016llx frames %lld\n", static_cast<unsigned long long>(frameDigest.h),
	            static_cast<long long>(framesShown));
}

constexpr int64_t kBlock = 65536;

// The rainbow at every clock of one block: entries 1 to 255, as the game
// writes them for the title (speed 60) and for CyclePalette.
uint64_t RainbowBlock(const std::vector<float>& clocks, int speed, int64_t from, int64_t to) {
	Fnv d;
	for (int64_t k = from; k < to; k++) {
		const float t = PhaseTime(clocks[k], speed);
		for (int16_t i = 1; i <= 255; i++) {
			const Rgb16 c = RainbowColour(i, t);
			d.I16(c.r), d.I16(c.g), d.I16(c.b);
		}
	}
	return d.h;
}

void CheckPalette(const char* name, const std::vector<float>& clocks, int speed) {
	const auto start = std::chrono::steady_clock::now();
	const int64_t n = static_cast<int64_t>(clocks.size());
	Fnv all;
	for (int64_t from = 0; from < n; from += kBlock) {
		const uint64_t h = RainbowBlock(clocks, speed, from, std::min(n, from + kBlock));
		all.U64(h);
		std::printf("%s %d block %lld %016llx\n", name, speed, static_cast<long long>(from / kBlock),
		            static_cast<unsigned long long>(h));
	}
	std::printf("%s %d all %lld clocks %.2f..%.2f %016llx\n", name, speed, static_cast<long long>(n),
	            static_cast<double>(clocks.front()), static_cast<double>(clocks.back()),
	            static_cast<unsigned long long>(all.h));
	std::fflush(stdout);
	std::fprintf(stderr, "%s %d: %.1f s\n", name, speed, Seconds(start));
}

// The rainbow's formula again, for the sin and cos results underneath.
struct Waves {
	double red, green, blue;
};
Waves RawWaves(int16_t i, float t) {
	const double time = static_cast<double>(t);
	const double phase = static_cast<double>(i) * static_cast<double>(3.1415f) / 128.0;
	return {std::cos(phase + time / 74.0), std::sin(phase + time / 63.0), std::cos(phase + time / 81.0)};
}

void CheckPaletteRaw(int speed) {
	const std::vector<float>& clocks = TickClocks();
	const int64_t n = static_cast<int64_t>(clocks.size());
	Fnv all;
	Fragility fragility;
	const auto plus = [](double v) { return 31.0 * v + 32.0; };
	const auto minus = [](double v) { return 32.0 - 31.0 * v; };
	for (int64_t from = 0; from < n; from += kBlock) {
		Fnv d;
		for (int64_t k = from; k < std::min(n, from + kBlock); k++) {
			const float t = PhaseTime(clocks[k], speed);
			for (int16_t i = 1; i <= 255; i++) {
				const Waves w = RawWaves(i, t);
				d.F64(w.red), d.F64(w.green), d.F64(w.blue);
				const auto where = [&](const char* wave) {
					return "speed " + std::to_string(speed) + " tick " + std::to_string(k) + " entry " +
					       std::to_string(i) + " " + wave;
				};
				fragility.See(w.red, plus, [&] { return where("red"); }, true);
				fragility.See(w.green, plus, [&] { return where("green"); }, true);
				fragility.See(w.blue, minus, [&] { return where("blue"); }, true);
			}
		}
		all.U64(d.h);
		std::printf("palette-raw %d block %lld %016llx\n", speed, static_cast<long long>(from / kBlock),
		            static_cast<unsigned long long>(d.h));
	}
	std::printf("palette-raw %d all %016llx\n", speed, static_cast<unsigned long long>(all.h));
	const std::string label = "palette-raw " + std::to_string(speed);
	fragility.Print(label.c_str());
	std::fflush(stdout);
}

void PaletteChunks(int speed, int64_t block) {
	const std::vector<float>& clocks = TickClocks();
	const int64_t n = static_cast<int64_t>(clocks.size());
	for (int64_t from = block * kBlock; from < std::min(n, (block + 1) * kBlock); from += 256)
		std::printf("palette-chunk %d ticks %lld %016llx\n", speed, static_cast<long long>(from),
		            static_cast<unsigned long long>(RainbowBlock(clocks, speed, from, std::min(n, from + 256))));
}

void PaletteDetail(int speed, int64_t from, int64_t to) {
	const std::vector<float>& clocks = TickClocks();
	to = std::min<int64_t>(to, static_cast<int64_t>(clocks.size()));
	for (int64_t k = from; k < to; k++) {
		const float t = PhaseTime(clocks[k], speed);
		for (int16_t i = 1; i <= 255; i++) {
			const Rgb16 c = RainbowColour(i, t);
			const Waves w = RawWaves(i, t);
			std::printf("tick %lld clock %a t %a entry %d rgb %d %d %d waves %a %a %a\n",
			            static_cast<long long>(k), static_cast<double>(clocks[k]), static_cast<double>(t), i,
			            c.r, c.g, c.b, w.red, w.green, w.blue);
		}
	}
}

bool Number(const char* text, long long low, long long high, long long* value) {
	char* end = nullptr;
	const long long v = std::strtoll(text, &end, 10);
	if (end == text || *end != '\0' || v < low || v > high) return false;
	*value = v;
	return true;
}

int Usage() {
	std::fputs("usage: libm_check plasma | plasma-detail | title N | others | palette S... |\n"
	           "       palette-all S... | palette-raw S... | palette-chunks S BLOCK |\n"
	           "       palette-detail S TICK0 TICK1\n",
	           stderr);
	return 2;
}

}  // namespace

// The machine's run without a window or a script, in place of i_system.cpp:
// the game reaches these through the screen services.
void I_FrameBoundary() {
	I_SetFrameCount(I_FrameCount() + 1);
	framesShown++;
	DigestMachine(frameDigest);
}

void I_BusyTime(double seconds) {
	const double frameLength = 1.0 / I_FramesPerSecond();
	busySeconds += seconds;
	while (busySeconds >= frameLength) {
		busySeconds -= frameLength;
		I_FrameBoundary();
	}
}

void I_Terminate(int status, const std::string& message) {
	if (!message.empty()) std::fprintf(stderr, "libm_check: %s\n", message.c_str());
	std::exit(status);
}

int main(int argc, char** argv) {
	if (argc < 2) return Usage();
	const std::string command = argv[1];
	std::vector<long long> numbers;
	for (int a = 2; a < argc; a++) {
		long long v;
		if (!Number(argv[a], 0, 99999999, &v)) {
			std::fprintf(stderr, "libm_check: %s is not a whole number from 0 to 99999999\n", argv[a]);
			return 2;
		}
		numbers.push_back(v);
	}
	const auto start = std::chrono::steady_clock::now();
	if (command == "plasma" && numbers.empty()) {
		CheckPlasma(false);
	} else if (command == "plasma-detail" && numbers.empty()) {
		CheckPlasma(true);
	} else if (command == "title" && numbers.size() == 1 && numbers[0] > 0) {
		CheckTitles(static_cast<int>(numbers[0]));
	} else if (command == "others" && numbers.empty()) {
		CheckOthers();
	} else if ((command == "palette" || command == "palette-all") && !numbers.empty()) {
		const std::vector<float>& clocks = command == "palette" ? TickClocks() : AllHundredths();
		for (long long s : numbers) CheckPalette(command.c_str(), clocks, static_cast<int>(s));
	} else if (command == "palette-raw" && !numbers.empty()) {
		for (long long s : numbers) CheckPaletteRaw(static_cast<int>(s));
	} else if (command == "palette-chunks" && numbers.size() == 2) {
		PaletteChunks(static_cast<int>(numbers[0]), numbers[1]);
	} else if (command == "palette-detail" && numbers.size() == 3) {
		PaletteDetail(static_cast<int>(numbers[0]), numbers[1], numbers[2]);
	} else {
		return Usage();
	}
	std::fprintf(stderr, "%s: %.1f s\n", command.c_str(), Seconds(start));
	return 0;
}
