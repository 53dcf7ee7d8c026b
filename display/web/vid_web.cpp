// The page behind the stand-in PC: the indexed screen drawn on the page's
// canvas through its palette, what the page handed in as the machine's
// events (vid_web_input.cpp), and frame waits that hand the browser its
// turn (Asyncify turns each wait into a return to the browser and back).
// The browser's side is vid_web.js; the page around it is page/.
#include "vid_web.h"
#include "vid_web_input.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "i_clock.h"
#include "i_keyboard.h"
#include "i_overlay.h"
#include "vid_backend.h"
#include "vid_scale.h"
#include "vid_window.h"

extern "C" {
// vid_web.js
int web_open(int paced, int squarePixels, int fps, const uint8_t* pixels, const DacEntry* palette,
             const uint8_t* gamePixels, const DacEntry* gamePalette, const uint8_t* gameIsShown, int* hidden);
void web_close();
void web_draw(const uint32_t* rgba);
void web_show();
void web_watch(int on, double frame, double end, double going, int paused, int speed);
void web_set_title(const char* title);
void web_report_frame(double frame);
void web_yield();
void web_run_again(double frame, int paused, const char* speed);
}

namespace {

// An unpaced run gives the browser its turn this often, so the tab stays
// alive and the page can read how far it got; and shows how far it got
// this often.
constexpr double kYieldMs = 20;
constexpr double kShowMs = 250;
constexpr int kPollsALook = 8;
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
bool opened = false;
double lastYield = 0, lastShown = 0, lastTurn = 0;
int pollsSinceLook = 0;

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

bool OpenPage(const VideoConfig& config, bool paced) {
	Keep(I_Screen(), I_DacTable());
	shownView = PortView{};
	lastTurn = emscripten_get_now();
	opened = true;
	int hidden = 0;
	const bool open = web_open(paced, config.squarePixels, I_FramesPerSecond(), shownPixels, shownPalette,
	                           gamePixels, gamePalette, &gameIsShown, &hidden);
	VID_WebOpenInput(config.bindings, paced, hidden != 0);
	return open;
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
	VID_WebCloseInput();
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
	VID_WebTakeInput(events);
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

// A seek back: the page starts a fresh program at the frame, which takes
// over this one's drawing and pictures (vid_web.js); this one ends.
void StartAgain(int64_t frame, bool paused, const char* speed) {
	web_run_again(static_cast<double>(frame), paused ? 1 : 0, speed);
}

constexpr VideoBackend kPage{Open,     Close,    Present,  PollEvents, NeedsRedraw, WaitUntil,
                             SetTitle, kCatchUp, KnowsKey, true,       StartAgain};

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
	VID_WebTakeInput(events);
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
                                 NoWait,       NoTitle, SteadyClock::duration::zero(), KnowsKey, true, nullptr};

}  // namespace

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
