// The page behind the stand-in PC: the indexed screen drawn on the page's
// canvas through its palette, the browser's keys, pads, touch keys and the
// tab's visibility as the machine's events, and frame waits that hand the
// browser its turn (Asyncify turns each wait into a return to the browser
// and back). The browser's side is vid_web.js; the page around it is page/.
#include "vid_web.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "i_clock.h"
#include "i_keyboard.h"
#include "i_overlay.h"
#include "vid_backend.h"
#include "vid_scale.h"

extern "C" {
// vid_web.js
int web_open(int paced, int squarePixels, int fps, const uint8_t* pixels, const DacEntry* palette,
             const uint8_t* gamePixels, const DacEntry* gamePalette, const uint8_t* gameIsShown, int* hidden);
void web_close();
void web_draw(const uint32_t* rgba);
void web_show();
int web_poll(double* pads, int maxPads);
void web_pad_played();
void web_watch(int on, double frame, double end, double going, int paused, int speed);
void web_set_title(const char* title);
void web_report_frame(double frame);
void web_yield();
}

namespace {

// An unpaced run gives the browser its turn this often, so the tab stays
// alive and the page can read how far it got; and shows how far it got
// this often.
constexpr double kYieldMs = 20;
constexpr double kShowMs = 250;
constexpr int kPollsALook = 8;
// The pads the Gamepad API reports at most (Chromium's four, with room).
constexpr int kMaxPads = 16;
// The touch screen's keys are a pad of their own; the page numbers its
// pads from 1.
constexpr int32_t kTouchPad = -1;
// A stick pushed this far plays: the touch keys give way to the pad.
constexpr double kStickPlays = 0.5;
// Frames that run back to back to make up for a late one hand the browser
// its turn at least this often, so that it can show one and take the keys.
constexpr double kTurnMs = 16;
// A timer in the browser wakes late, by up to a few milliseconds, more at a
// high frame rate than one frame's period: what falls behind that little is
// made up. Beyond this, the schedule starts again.
constexpr auto kCatchUp = std::chrono::milliseconds(250);

uint32_t colours[256];
uint32_t picture[kScreenW * kScreenH];
// The picture as shown at the last boundary, for the page to read: the
// game may draw on after it before it ends. What is shown may be the calm
// presentation: the game's own picture of that boundary is kept beside it.
uint8_t shownPixels[kScreenW * kScreenH];
DacEntry shownPalette[256];
uint8_t gamePixels[kScreenW * kScreenH];
DacEntry gamePalette[256];
uint8_t gameIsShown = 1;  // the shown picture is the game's: the copy above is not kept
PortView shownView;
bool opened = false, paced = false;
bool shownOnce = false;  // a picture was shown, for F12 to save after the end
double lastYield = 0, lastShown = 0, lastTurn = 0;
int pollsSinceLook = 0;

// What the page handed in since the last poll. Two presses of Pause
// between boundaries put the pause back as it was. The page may end a run
// before its display opens: that holds.
VideoEvents pending;
int pauses = 0;
bool quitAsked = false;

// Each pad as last read, by its number: its buttons by the standard
// layout's numbers, and the left stick.
struct PadState {
	int32_t number = 0;
	uint32_t buttons = 0;
	int16_t x = 0, y = 0;
	bool seen = false;  // read at this look
};
std::vector<PadState> padStates;

// ImageData's byte order: red first, then green, blue and opaque alpha.
uint32_t Rgba(uint32_t r, uint32_t g, uint32_t b) { return 0xFF000000u | b << 16 | g << 8 | r; }

// The picture as the page shows it: each 6-bit component widened as in the
// window, and the port's view (the pause, a note) over it.
void Compose(const uint8_t* pixels, const DacEntry* palette, const PortView& view) {
	for (int i = 0; i < 256; i++)
		colours[i] = Rgba(I_Widen6(palette[i].r), I_Widen6(palette[i].g), I_Widen6(palette[i].b));
	for (int i = 0; i < kScreenW * kScreenH; i++) picture[i] = colours[pixels[i]];
	for (const OverlayShape& shape : I_OverlayShapes(view)) {
		const OverlayRect& r = shape.rect;
		const int left = std::clamp(r.x, 0, kScreenW), right = std::clamp(r.x + r.w, 0, kScreenW);
		for (int y = std::max(r.y, 0); y < std::min(r.y + r.h, kScreenH); y++)
			for (uint32_t* p = picture + y * kScreenW + left; p < picture + y * kScreenW + right; p++)
				*p = Rgba(I_Blend(*p & 0xFF, shape.r, shape.alpha), I_Blend((*p >> 8) & 0xFF, shape.g, shape.alpha),
				          I_Blend((*p >> 16) & 0xFF, shape.b, shape.alpha));
	}
}

void Keep(const uint8_t* pixels, const DacEntry* palette) {
	std::memcpy(shownPixels, pixels, sizeof shownPixels);
	std::memcpy(shownPalette, palette, sizeof shownPalette);
	gameIsShown = pixels == I_Screen();
	if (gameIsShown) return;
	std::memcpy(gamePixels, I_Screen(), sizeof gamePixels);
	std::memcpy(gamePalette, I_DacTable(), sizeof gamePalette);
}

// The page's picture in full, now: at the end, which leaves it on the page.
void ShowNow() {
	Compose(shownPixels, shownPalette, PortView{});
	web_draw(picture);
}

bool OpenPage(const VideoConfig& config, bool pacedNow) {
	Keep(I_Screen(), I_DacTable());
	shownView = PortView{};
	lastTurn = emscripten_get_now();
	opened = shownOnce = true;
	paced = pacedNow;
	pending = VideoEvents{};
	pauses = 0;
	padStates.clear();
	VID_BindKeyNames(config.bindings, VID_BrowserKeyNamed);
	int hidden = 0;
	const bool open = web_open(paced, config.squarePixels, I_FramesPerSecond(), shownPixels, shownPalette,
	                           gamePixels, gamePalette, &gameIsShown, &hidden);
	// A tab that is hidden from the start has lost its focus already.
	if (hidden) pending.focused = false;
	return open;
}

// The Gamepad API's standard layout: its buttons by where they sit, as
// the window's pads name them (the sticks' clicks and the triggers are no
// controls of the game's).
std::optional<PadControl> StandardButton(int index) {
	switch (index) {
	case 0: return PadControl::South;
	case 1: return PadControl::East;
	case 2: return PadControl::West;
	case 3: return PadControl::North;
	case 4: return PadControl::LeftShoulder;
	case 5: return PadControl::RightShoulder;
	case 8: return PadControl::Back;
	case 9: return PadControl::Start;
	case 12: return PadControl::Up;
	case 13: return PadControl::Down;
	case 14: return PadControl::Left;
	case 15: return PadControl::Right;
	case 16: return PadControl::Guide;
	default: return std::nullopt;
	}
}

int16_t StickValue(double axis) { return static_cast<int16_t>(std::clamp(std::lround(axis * 32767), -32768L, 32767L)); }

// The pads' changes since the last look, as the window's pads report them.
// The page reads each pad of the standard layout as its number (a pad
// another takes the place of has a new one), its buttons pressed and its
// left stick; a pad no longer read went away.
void ReadPads(std::vector<PadEvent>* events) {
	double read[4 * kMaxPads];
	const int count = web_poll(read, kMaxPads);
	bool played = false;
	for (int i = 0; i < count; i++) {
		const auto number = static_cast<int32_t>(read[4 * i]);
		const auto buttons = static_cast<uint32_t>(read[4 * i + 1]);
		auto known = std::find_if(padStates.begin(), padStates.end(), [&](const PadState& pad) { return pad.number == number; });
		if (known == padStates.end()) known = padStates.insert(padStates.end(), PadState{number});
		PadState& held = *known;
		held.seen = true;
		for (int b = 0; b < 32; b++) {
			const bool down = (buttons >> b) & 1;
			if (down == (((held.buttons >> b) & 1) != 0)) continue;
			if (const std::optional<PadControl> control = StandardButton(b)) events->push_back({number, *control, down});
			played = played || down;
		}
		held.buttons = buttons;
		const PadControl axes[] = {PadControl::StickX, PadControl::StickY};
		int16_t* values[] = {&held.x, &held.y};
		for (int a = 0; a < 2; a++) {
			const int16_t value = StickValue(read[4 * i + 2 + a]);
			if (value == *values[a]) continue;
			*values[a] = value;
			events->push_back({number, axes[a], value});
			played = played || std::abs(read[4 * i + 2 + a]) > kStickPlays;
		}
	}
	for (const PadState& pad : padStates)
		if (!pad.seen) events->push_back({pad.number, PadControl::Removed, 0});
	std::erase_if(padStates, [](const PadState& pad) { return !pad.seen; });
	for (PadState& pad : padStates) pad.seen = false;
	if (played) web_pad_played();
}

// The page hands the program its input only while it shows a game at its
// pace; a run without a display (fast=1) takes none but the end and F12.
bool Taking() { return opened && paced; }

PageAnswer TakeKey(const PageInput& input) {
	std::vector<KeyCode> keys;
	switch (VID_BrowserKeyPress(input.key, &keys)) {
	case KeyAction::ToggleFullscreen: return PageAnswer::kFullscreen;
	case KeyAction::Screenshot:
		if (!opened) return shownOnce ? PageAnswer::kScreenshot : PageAnswer::kNotTaken;
		pending.screenshot = true;
		return PageAnswer::kTaken;
	case KeyAction::Pause:
		if (!Taking()) return PageAnswer::kNotTaken;
		pauses++;
		return PageAnswer::kTaken;
	case KeyAction::None:
	case KeyAction::GameKey: break;
	}
	if (keys.empty() || !input.forGame || !Taking()) return PageAnswer::kNotTaken;
	pending.keys.insert(pending.keys.end(), keys.begin(), keys.end());
	return PageAnswer::kTaken;
}

// What the page handed in, as the boundary's events.
void TakePending(VideoEvents* events) {
	*events = std::move(pending);
	pending = VideoEvents{};
	events->pause = pauses % 2 == 1;
	pauses = 0;
	events->quit = quitAsked;
}

// ---- The page, paced ----------------------------------------------------

bool Open(const VideoConfig& config, std::string* error) {
	if (OpenPage(config, true)) return true;
	*error = "cannot show the picture: the page has no canvas with the id \"screen\"";
	return false;
}

// The page reads the frame only while the program waits, so it hears of it
// only then.
void ReportFrame() { web_report_frame(static_cast<double>(I_FrameCount())); }

// Closed before it opened (the machine stops whatever ran before it
// starts), it leaves the page as it is: a seek back's program holds the
// picture the one before it left there.
void Close() {
	if (!opened) return;
	opened = false;
	ShowNow();
	ReportFrame();
	web_close();
}

// The picture is drawn when the browser next shows the page
// (braxomel_web_compose): at a thousand frames a second, at most once a
// display refresh. During a seek the port shows the picture it left, with
// the seek's progress: the page holds that picture already, and after a
// seek back it has it from the program before this one (page/main.js).
void Present(const uint8_t* pixels, const DacEntry* palette, const PortView& view) {
	if (!view.watch.going) Keep(pixels, palette);
	const PortView::Watch& w = view.watch;
	if (w != shownView.watch)
		web_watch(w.on, static_cast<double>(w.frame), static_cast<double>(w.end), static_cast<double>(w.going),
		          w.paused, w.speed);
	shownView = view;
	web_show();
}

void PollEvents(VideoEvents* events) {
	TakePending(events);
	ReadPads(&events->pads);
	// Frames made up back to back still let the browser have its turn.
	if (emscripten_get_now() - lastTurn >= kTurnMs) {
		ReportFrame();
		web_yield();
		lastTurn = emscripten_get_now();
	}
}

// The page draws its last picture again by itself when its size changes.
bool NeedsRedraw() { return false; }

void WaitUntil(SteadyClock::time_point due) {
	const double ms = std::chrono::duration<double, std::milli>(due - SteadyClock::now()).count();
	// Never early: a timer that fires late only delays this frame, since the
	// next one is due at its own time.
	if (ms <= 0) return;
	ReportFrame();
	emscripten_sleep(static_cast<unsigned>(std::ceil(ms)));
	lastTurn = emscripten_get_now();
}

void SetTitle(const std::string& title) { web_set_title(title.c_str()); }

// The keys a browser has, by the names the window gives them (SDL's).
bool KnowsKey(const std::string& name) { return !VID_BrowserKeyNamed(name).empty(); }

constexpr VideoBackend kPage{Open,        Close,     Present,  PollEvents,
                             NeedsRedraw, WaitUntil, SetTitle, kCatchUp, KnowsKey};

// ---- The page, unpaced (--headless) -------------------------------------

bool OpenHeadless(const VideoConfig& config, std::string*) {
	OpenPage(config, false);  // without a canvas there is only nothing to show
	lastYield = lastShown = emscripten_get_now();
	return true;
}

void PresentHeadless(const uint8_t* pixels, const DacEntry* palette, const PortView&) { Keep(pixels, palette); }

// No key is typed and no frame waits, but now and then the browser gets its
// turn, and the page the picture; what the page handed in meanwhile is
// taken then.
void PollHeadless(VideoEvents* events) {
	// Even the clock costs a call out of the program: look at it every few frames.
	if (++pollsSinceLook < kPollsALook) return;
	TakePending(events);
	pollsSinceLook = 0;
	const double now = emscripten_get_now();
	if (now - lastYield < kYieldMs) return;
	if (now - lastShown >= kShowMs) {
		shownView = PortView{};
		web_show();
		lastShown = now;
	}
	ReportFrame();
	web_yield();
	lastYield = emscripten_get_now();
}

bool NoRedraw() { return false; }
void NoWait(SteadyClock::time_point) {}
void NoTitle(const std::string&) {}

constexpr VideoBackend kHeadless{OpenHeadless, Close,   PresentHeadless, PollHeadless, NoRedraw,
                                 NoWait,       NoTitle, SteadyClock::duration::zero(), KnowsKey};

}  // namespace

PageAnswer VID_WebInput(const PageInput& input) {
	if (input.kind == PageInput::kKey) return TakeKey(input);
	if (input.kind == PageInput::kQuit) {
		quitAsked = true;
		return PageAnswer::kTaken;
	}
	if (!Taking()) return PageAnswer::kNotTaken;
	Control control{};
	switch (input.kind) {
	case PageInput::kTouch:
		if (!VID_ControlNamed(input.control, &control)) return PageAnswer::kNotTaken;
		pending.pads.push_back({kTouchPad, PadControl::Touch, input.on, control});
		break;
	case PageInput::kPlayPause: pauses++; break;
	case PageInput::kSpeed: pending.speed = static_cast<int>(input.value); break;
	case PageInput::kTakeOver: pending.takeOver = true; break;
	case PageInput::kSeek: pending.seek = static_cast<int64_t>(input.value); break;
	case PageInput::kFocus: pending.focused = input.on; break;
	case PageInput::kFullscreen: pending.fullscreen = input.on; break;
	case PageInput::kCalm: pending.calm = input.on; break;
	case PageInput::kKey:
	case PageInput::kQuit: break;
	}
	return PageAnswer::kTaken;
}

// The page's geometry is the window's.
bool VID_WebFit(int width, int height, bool squarePixels, int* out) {
	if (!VID_DestinationRect(width, height, squarePixels, &out[0], &out[1], &out[2], &out[3])) return false;
	int kx = 1, ky = 1;
	VID_PrescaleFactors(out[2], out[3], kMaxPrescale, &kx, &ky);
	out[4] = kScreenW * kx;
	out[5] = kScreenH * ky;
	return true;
}

const uint32_t* VID_WebCompose() {
	Compose(shownPixels, shownPalette, shownView);
	return picture;
}

void VID_WebGamePicture(const uint8_t** pixels, const DacEntry** palette) {
	*pixels = gameIsShown ? shownPixels : gamePixels;
	*palette = gameIsShown ? shownPalette : gamePalette;
}

const VideoBackend& VID_Window() { return kPage; }
const VideoBackend& VID_Headless() { return kHeadless; }
