// Plays a game headless by itself and writes the keys it pressed as a script:
// the source of the golden recordings in tests/golden/. It places pieces by a
// simple look-ahead, now and then flashes and toggles the effects, and after
// a given number of pieces tops the stack out on purpose. It plays at 35
// frames a second, or at FPS: it moves once a frame whatever the rate.
// "no-flash" leaves F alone, so that only cleared rows flash; "hostile"
// also keeps scroll and wobble on all the time: with the rows it clears,
// which speed the palette's drift up, the hardest play for a video encoder.
//   braxomel_golden_bot SIZE_INDEX CLOCK PIECES OUT.txt [FPS [no-flash|hostile]]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "i_clock.h"
#include "i_file.h"
#include "i_keyboard.h"
#include "i_number.h"
#include "i_system.h"
#include "rules/game_state.h"
#include "rules/pieces.h"
#include "rules/play_loop.h"
#include "screens/choose_size.h"
#include "screens/title_screen.h"
#include "main_sequence.h"
#include "screen_services.h"

namespace {

std::string script;
bool flashes = true;
bool hostile = false;

void Press(KeyCode key, const char* name) {
	I_PushKey(key);
	script += std::to_string(I_FrameCount()) + " " + name + "\n";
}

int Column(int x) { return ((x % WellW) + WellW) % WellW; }

bool FitsAt(const CellGrid& cells, const std::vector<int16_t>& well, int bx, int by) {
	for (int x = 0; x < 4; x++)
		for (int y = 0; y < 4; y++) {
			if (!cells[x][y]) continue;
			const int c = Column(bx + x), r = by + y;
			if (r >= WellH) return false;
			if (r >= 0 && well[c * WellH + r]) return false;
		}
	return true;
}

// The score of the well after dropping the piece at column bx: full rows
// are good, holes and height are bad.
double Score(const CellGrid& cells, int bx) {
	std::vector<int16_t> well(WellW * WellH);
	for (int c = 0; c < WellW; c++)
		for (int r = 0; r < WellH; r++) well[c * WellH + r] = Well(c, r);
	if (!FitsAt(cells, well, bx, CurY)) return -1e9;
	int by = CurY;
	while (FitsAt(cells, well, bx, by + 1)) by++;
	for (int x = 0; x < 4; x++)
		for (int y = 0; y < 4; y++)
			if (cells[x][y] && by + y >= 0) well[Column(bx + x) * WellH + by + y] = 1;
	int full = 0, holes = 0, height = 0, bumps = 0, previous = -1;
	for (int r = 0; r < WellH; r++) {
		int filled = 0;
		for (int c = 0; c < WellW; c++) filled += well[c * WellH + r] != 0;
		full += filled == WellW;
	}
	for (int c = 0; c < WellW; c++) {
		int top = WellH;
		for (int r = 0; r < WellH; r++)
			if (well[c * WellH + r]) {
				top = r;
				break;
			}
		for (int r = top; r < WellH; r++) holes += well[c * WellH + r] == 0;
		height += WellH - top;
		if (previous >= 0) bumps += std::abs(previous - top);
		previous = top;
	}
	return full * 50.0 - holes * 12.0 - height * 0.6 - bumps * 0.4 + by * 0.5;
}

// The key that brings the falling piece one step nearer its best place.
void Steer(int pieces) {
	double best = -1e18;
	int bestRot = 0, bestX = CurX;
	for (int rot = 0; rot < 4; rot++) {
		CellGrid cells;
		DecodePiece(CurPiece, static_cast<int16_t>(rot), cells);
		for (int x = 0; x < WellW; x++) {
			const double s = Score(cells, x) - 0.01 * std::abs(rot - CurRot);
			if (s > best) {
				best = s;
				bestRot = rot;
				bestX = x;
			}
		}
	}
	if (hostile) {
		if (!ScrollOn) return Press({'s', 0}, "s");
		if (!WobbleOn) return Press({'a', 0}, "a");
	}
	if (flashes && pieces % 9 == 4 && CurY == 1) return Press({'f', 0}, "f");
	if (pieces == 6 && CurY == 2) return Press({'s', 0}, "s");
	if (pieces == 11 && CurY == 2) return Press({'A', 0}, "A");
	if (bestRot != CurRot) return Press({'x', 0}, "x");
	if (bestX != CurX) {
		const int right = Column(bestX - CurX);
		if (right <= WellW / 2) return Press({0, 77}, "Right");
		return Press({0, 75}, "Left");
	}
	Press({0, 80}, "Down");
}

// A frame of play never takes this long: at 35 frames a second a flash with
// its longest hold is some 50 frames, the fade some 100. A frame that does
// is the game over's wait for a key.
constexpr int64_t kStuckFrames = 400;

// Frames at 35 a second, as many seconds at the bot's rate.
int64_t AtRate(int64_t frames, int fps) { return std::max<int64_t>(frames, frames * fps / kDefaultFps); }

bool ReadArguments(int argc, char** argv, int* sizeIndex, std::string* clock, int* pieces, int* fps) {
	int64_t size = 0, count = 0, rate = kDefaultFps;
	double seconds = 0;
	std::string why;
	if (!I_ReadNumber(argv[1], 0, 5, &size, &why) || !I_ReadNumber(argv[3], 1, 100000, &count, &why) ||
	    (argc >= 6 && !I_ReadNumber(argv[5], kMinFps, kMaxFps, &rate, &why))) {
		std::fprintf(stderr, "braxomel_golden_bot: %s\n", why.c_str());
		return false;
	}
	if (!I_ReadDecimal(argv[2], &seconds) || seconds >= 86400) {
		std::fprintf(stderr, "braxomel_golden_bot: bad clock %s\n", argv[2]);
		return false;
	}
	*sizeIndex = static_cast<int>(size);
	*clock = argv[2];
	*pieces = static_cast<int>(count);
	*fps = static_cast<int>(rate);
	return true;
}

}  // namespace

int main(int argc, char** argv) {
	int sizeIndex = 0, piecesBeforeEnd = 0, fps = kDefaultFps;
	std::string clock;
	const bool noFlash = argc == 7 && std::string(argv[6]) == "no-flash";
	hostile = argc == 7 && std::string(argv[6]) == "hostile";
	if (argc < 5 || argc > 7 || (argc == 7 && !noFlash && !hostile) ||
	    !ReadArguments(argc, argv, &sizeIndex, &clock, &piecesBeforeEnd, &fps)) {
		std::fprintf(stderr, "usage: braxomel_golden_bot SIZE_INDEX CLOCK PIECES OUT.txt [FPS [no-flash|hostile]]\n");
		return 2;
	}
	flashes = !noFlash && !hostile;
	MachineConfig config;
	config.headless = true;
	config.fps = fps;
	I_ReadDecimal(clock, &config.startClock.emplace());
	std::string error;
	if (!I_StartMachine(config, &error)) {
		std::fprintf(stderr, "braxomel_golden_bot: %s\n", error.c_str());
		return 1;
	}
	script = "clock " + clock + "\nfps " + std::to_string(fps) + "\n";
	int pieces = 0, clears = 0;
	bool toppedOutEarly = false;
	try {
		StartProgram();
		TitleScreen();
		for (int i = 0; i < sizeIndex; i++) Press({0, 77}, "Right");
		Press({13, 0}, "Enter");
		ChooseSize();
		StartPlay();
		int lastY = 99;
		while (true) {
			I_SetFrameLimit(I_FrameCount() + AtRate(kStuckFrames, fps));
			const int16_t speedBefore = Speed;
			if (PlayFrame()) break;
			if (Speed != speedBefore) clears++;  // a lock cleared rows
			if (CurY < lastY) pieces++;  // a new piece came in
			lastY = CurY;
			if (I_KeysWaiting() > 0) continue;
			if (pieces < piecesBeforeEnd) {
				Steer(pieces);
			} else {
				// Lock every piece where it stands; one still in the top row ends it.
				if (CurY < 1) {
					Press({' ', 0}, "Space");
					script += std::to_string(I_FrameCount() + AtRate(160, fps)) + " Enter\n";
					break;
				}
				Press({' ', 0}, "Space");
			}
		}
	} catch (const ProgramEnd& end) {
		// Stopped while "GAME OVER" waits: the stack reached the top before
		// the pieces ran out, and a key ends the game there.
		toppedOutEarly = end.status == kExitFrameLimit;
		if (toppedOutEarly) script += std::to_string(I_FrameCount()) + " Enter\n";
	}
	I_StopMachine();
	script += "end " + std::to_string(I_FrameCount() + AtRate(400, fps)) + "\n";
	std::string failure;
	if (!I_WriteFileAtomically(argv[4], script.data(), script.size(), &failure)) {
		std::fprintf(stderr, "braxomel_golden_bot: %s\n", failure.c_str());
		return 1;
	}
	std::printf("%d pieces%s, %lld frames, %d row-clearing locks\n", pieces,
	            toppedOutEarly ? " (topped out early)" : "", static_cast<long long>(I_FrameCount()), clears);
	return 0;
}
