// The window behind the stand-in PC: the indexed screen shown through its
// palette, crisp and undistorted at any window size, and the keyboard turned
// into the PC's key codes. The only file that talks to SDL.
#include "vid_backend.h"

#include <algorithm>
#include <optional>
#include <thread>

#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <SDL_opengl.h>

#include "i_system.h"
#include "vid_sdl_test.h"
#include "vid_x11.h"

// ---- Keys ---------------------------------------------------------------

namespace {

constexpr Uint16 kCtrl = KMOD_CTRL;
constexpr Uint16 kAlt = KMOD_ALT;
constexpr Uint16 kGui = KMOD_GUI;

KeyResult GameKey(uint8_t ch, uint8_t scan) { return {KeyAction::GameKey, KeyCode{ch, scan}}; }

KeyResult PortKey(KeyAction action, bool repeat) {
	// A port key acts once per press: a held F11 must not flicker the window.
	return repeat ? KeyResult{} : KeyResult{action, {}};
}

// The PC's scan code of a navigation or function key; 0 for any other key.
uint8_t ExtendedScan(SDL_Keycode keycode) {
	switch (keycode) {
	case SDLK_UP: return Scan::Up;
	case SDLK_DOWN: return Scan::Down;
	case SDLK_LEFT: return Scan::Left;
	case SDLK_RIGHT: return Scan::Right;
	case SDLK_HOME: return Scan::Home;
	case SDLK_END: return Scan::End;
	case SDLK_PAGEUP: return Scan::PgUp;
	case SDLK_PAGEDOWN: return Scan::PgDn;
	case SDLK_INSERT: return Scan::Ins;
	case SDLK_DELETE: return Scan::Del;
	default: break;
	}
	if (keycode >= SDLK_F1 && keycode <= SDLK_F10)
		return static_cast<uint8_t>(Scan::F1 + (keycode - SDLK_F1));
	return 0;
}

// The keypad's keys as navigation keys (Num Lock off); 0 for 5 and the rest.
uint8_t KeypadScan(SDL_Keycode keycode) {
	switch (keycode) {
	case SDLK_KP_8: return Scan::Up;
	case SDLK_KP_2: return Scan::Down;
	case SDLK_KP_4: return Scan::Left;
	case SDLK_KP_6: return Scan::Right;
	case SDLK_KP_7: return Scan::Home;
	case SDLK_KP_1: return Scan::End;
	case SDLK_KP_9: return Scan::PgUp;
	case SDLK_KP_3: return Scan::PgDn;
	case SDLK_KP_0: return Scan::Ins;
	case SDLK_KP_PERIOD: return Scan::Del;
	default: return 0;
	}
}

}  // namespace

KeyResult VID_TranslateKeyDown(SDL_Keycode keycode, Uint16 mod, bool repeat) {
	const bool enter = keycode == SDLK_RETURN || keycode == SDLK_KP_ENTER;
	if (enter && (mod & kAlt) && !(mod & (kCtrl | kGui)))
		return PortKey(KeyAction::ToggleFullscreen, repeat);
	if (keycode == SDLK_F11) return PortKey(KeyAction::ToggleFullscreen, repeat);
	if (keycode == SDLK_F12) return PortKey(KeyAction::Screenshot, repeat);
	// Shortcuts of the desktop and the window manager are not typing.
	if (mod & (kCtrl | kAlt | kGui)) return {};

	if (enter) return GameKey(13, 0);
	if (keycode == SDLK_ESCAPE) return GameKey(27, 0);
	if (keycode == SDLK_BACKSPACE) return GameKey(8, 0);
	if (keycode == SDLK_TAB) return GameKey(9, 0);
	if (const uint8_t scan = ExtendedScan(keycode)) return GameKey(0, scan);
	if (const uint8_t scan = KeypadScan(keycode)) {
		KeyResult result = GameKey(0, scan);
		result.yieldsToText = true;
		return result;
	}
	return {};
}

void VID_TranslateText(const char* utf8, Uint16 mod, std::vector<KeyCode>* keys) {
	// AltGr types characters on many layouts; it shows as right Alt (or the
	// mode key), and on some systems as Ctrl together with right Alt.
	const bool altGr = (mod & (KMOD_RALT | KMOD_MODE)) && !(mod & KMOD_LALT);
	if ((mod & (KMOD_LALT | kGui)) || ((mod & kCtrl) && !altGr)) return;
	// Every byte of a non-ASCII character is 128 or above, so skipping those
	// bytes skips whole characters.
	for (const char* p = utf8; *p; p++) {
		const auto c = static_cast<unsigned char>(*p);
		if (c >= 32 && c <= 126) keys->push_back(KeyCode{c, 0});
	}
}

// ---- Geometry -----------------------------------------------------------

int VID_BaseHeight(bool squarePixels) { return squarePixels ? kScreenH : 240; }

int VID_DefaultScale(int usableW, int usableH, bool squarePixels, int requested) {
	constexpr int kMaxScale = 4;
	if (requested >= 1) return std::min(requested, kMaxScale);
	const int64_t baseH = VID_BaseHeight(squarePixels);
	int scale = kMaxScale;
	// Leave a tenth of the desktop for the window's frame and some air.
	while (scale > 1 && (scale * int64_t{kScreenW} * 10 > int64_t{usableW} * 9 ||
	                     scale * baseH * 10 > int64_t{usableH} * 9))
		scale--;
	return scale;
}

bool VID_DestinationRect(int drawableW, int drawableH, bool squarePixels, int* x, int* y, int* w,
                         int* h) {
	if (drawableW <= 0 || drawableH <= 0) return false;
	const int64_t shapeW = kScreenW, shapeH = VID_BaseHeight(squarePixels);
	int64_t width = drawableW, height = drawableH;
	if (width * shapeH > height * shapeW)
		width = (height * shapeW + shapeH / 2) / shapeH;  // wider: bars left and right
	else
		height = (width * shapeH + shapeW / 2) / shapeW;  // taller: bars top and bottom
	width = std::clamp<int64_t>(width, 1, drawableW);
	height = std::clamp<int64_t>(height, 1, drawableH);
	*w = static_cast<int>(width);
	*h = static_cast<int>(height);
	*x = (drawableW - *w) / 2;
	*y = (drawableH - *h) / 2;
	return true;
}

void VID_PrescaleFactors(int destW, int destH, int maxFactor, int* kx, int* ky) {
	const int cap = std::max(maxFactor, 1);
	*kx = std::clamp((destW + kScreenW - 1) / kScreenW, 1, cap);
	*ky = std::clamp((destH + kScreenH - 1) / kScreenH, 1, cap);
}

// ---- Colour -------------------------------------------------------------

void VID_ExpandPalette(const DacEntry* palette, uint32_t out[256]) {
	for (int i = 0; i < 256; i++)
		out[i] = 0xFF000000u | uint32_t{I_Widen6(palette[i].r)} << 16 |
		         uint32_t{I_Widen6(palette[i].g)} << 8 | I_Widen6(palette[i].b);
}

// ---- Renderer choice ----------------------------------------------------

bool VID_IsGraphicsCardEmulator(const char* deviceName) {
	if (!deviceName) return false;
	const std::string name = deviceName;
	// "llvmpipe", not "LLVM": real cards' drivers name their compiler too.
	for (const char* emulator : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR (",
	                             "Microsoft Basic Render Driver"})
		if (name.find(emulator) != std::string::npos) return true;
	return false;
}

// ---- The window ---------------------------------------------------------

namespace {

constexpr int kMaxPrescale = 8;

struct Window {
	bool videoStarted = false;
	SDL_Window* window = nullptr;
	SDL_Renderer* renderer = nullptr;
	// Each present rewrites one of the two: the plain screen when the
	// destination is a whole multiple of it (the renderer's nearest-neighbour
	// stretch is then exact), otherwise the screen blown up by whole factors
	// on the way into the texture, for one smoothed stretch that only shrinks
	// it a little. A second pass on the graphics side would cost a software
	// rasterizer more than the whole rest of the frame. Software drawing gets
	// the finished picture instead, smoothed here, and only copies it.
	SDL_Texture* screen = nullptr;  // 320 x 200, nearest
	SDL_Texture* scaled = nullptr;  // 320 * kx x 200 * ky linear, or finished
	int scaledW = 0, scaledH = 0;
	int maxPrescale = 0;  // 0: the renderer cannot hold a blown-up screen
	bool drawsInSoftware = false;
	Uint32 textureFormat = SDL_PIXELFORMAT_ARGB8888;
	bool squarePixels = false;
	bool needsRedraw = false;
	uint16_t keyMod = 0;  // modifiers of the latest key event, for its text
	// A keypad key waiting to see whether its press also types a digit; the
	// text, when there is any, comes as the very next event.
	std::optional<KeyCode> keypadKey;
	uint32_t colours[256] = {};
};

Window vid;

void Close();

bool Fail(std::string* error, const char* what) {
	*error = std::string(what) + ": " + SDL_GetError();
	Close();
	return false;
}

void DestroyTexture(SDL_Texture** texture) {
	if (*texture) SDL_DestroyTexture(*texture);
	*texture = nullptr;
}

SDL_Texture* CreateStreamingTexture(int width, int height, SDL_ScaleMode scaleMode) {
	SDL_Texture* texture = SDL_CreateTexture(vid.renderer, vid.textureFormat,
	                                         SDL_TEXTUREACCESS_STREAMING, width, height);
	if (!texture) return nullptr;
	SDL_SetTextureScaleMode(texture, scaleMode);
	SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
	return texture;
}

bool CreateScreenTexture() {
	vid.screen = CreateStreamingTexture(kScreenW, kScreenH, SDL_ScaleModeNearest);
	return vid.screen != nullptr;
}

// Whether the renderer is a graphics library that only emulates a graphics
// card on the processor: it costs several times what plain software drawing
// costs for the same picture.
bool EmulatesAGraphicsCard(SDL_Renderer* renderer) {
	SDL_RendererInfo info;
	if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return false;
	if (std::string(info.name).rfind("opengl", 0) != 0) return false;
	using GetString = const GLubyte*(APIENTRY*)(GLenum);
	const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
	const GLubyte* name = getString ? getString(GL_RENDERER) : nullptr;
	return name && VID_IsGraphicsCardEmulator(reinterpret_cast<const char*>(name));
}

// The graphics card when there is one, SDL's own drawing otherwise; a
// renderer named by the user in SDL_RENDER_DRIVER is taken as it is.
SDL_Renderer* CreateRenderer() {
	SDL_Renderer* renderer = SDL_CreateRenderer(vid.window, -1, SDL_RENDERER_ACCELERATED);
	if (renderer && !SDL_GetHint(SDL_HINT_RENDER_DRIVER) && EmulatesAGraphicsCard(renderer)) {
		SDL_DestroyRenderer(renderer);
		renderer = SDL_CreateRenderer(vid.window, -1, SDL_RENDERER_SOFTWARE);
	}
	if (!renderer) renderer = SDL_CreateRenderer(vid.window, -1, 0);
	return renderer;
}

// The renderer's own 32-bit format when it has one, so that no copy along the
// way converts the pixels; the colours' top byte is opaque alpha either way.
Uint32 TextureFormat() {
	SDL_RendererInfo info;
	if (SDL_GetRendererInfo(vid.renderer, &info) == 0 && info.num_texture_formats > 0) {
		const Uint32 preferred = info.texture_formats[0];
		if (preferred == SDL_PIXELFORMAT_ARGB8888 || preferred == SDL_PIXELFORMAT_RGB888)
			return preferred;
	}
	return SDL_PIXELFORMAT_ARGB8888;
}

bool DrawsInSoftware() {
	SDL_RendererInfo info;
	return SDL_GetRendererInfo(vid.renderer, &info) == 0 && info.name &&
	       std::string(info.name) == "software";
}

// How far the renderer lets the prescale go: its texture size limit.
int MaxPrescale() {
	SDL_RendererInfo info;
	if (SDL_GetRendererInfo(vid.renderer, &info) != 0) return 0;
	int cap = kMaxPrescale;
	if (info.max_texture_width > 0) cap = std::min(cap, info.max_texture_width / kScreenW);
	if (info.max_texture_height > 0) cap = std::min(cap, info.max_texture_height / kScreenH);
	return cap;
}

bool IsFullscreen() { return (SDL_GetWindowFlags(vid.window) & SDL_WINDOW_FULLSCREEN) != 0; }

// The pointer would only sit on the picture in fullscreen.
void MatchCursorToMode() { SDL_ShowCursor(IsFullscreen() ? SDL_DISABLE : SDL_ENABLE); }

void ToggleFullscreen() {
	const Uint32 mode = IsFullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP;
	SDL_SetWindowFullscreen(vid.window, mode);
	MatchCursorToMode();
	vid.needsRedraw = true;
}

// The texture for the scaled picture, made when its size changes; null when
// the renderer cannot make it.
SDL_Texture* ScaledTexture(int width, int height) {
	if (vid.scaled && width == vid.scaledW && height == vid.scaledH) return vid.scaled;
	DestroyTexture(&vid.scaled);
	vid.scaledW = vid.scaledH = 0;
	const SDL_ScaleMode mode = vid.drawsInSoftware ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
	vid.scaled = CreateStreamingTexture(width, height, mode);
	if (!vid.scaled) {
		vid.maxPrescale = 0;  // no use trying again every frame
		return nullptr;
	}
	vid.scaledW = width;
	vid.scaledH = height;
	return vid.scaled;
}

// Writes the picture for a destination of destW x destH into the texture
// that suits it, and returns that texture (null when it cannot be written).
SDL_Texture* UploadPicture(const uint8_t* pixels, int destW, int destH) {
	int kx = 1, ky = 1;
	if (vid.maxPrescale >= 1) VID_PrescaleFactors(destW, destH, vid.maxPrescale, &kx, &ky);
	const bool wholeMultiple = kScreenW * kx == destW && kScreenH * ky == destH;
	SDL_Texture* texture = nullptr;
	if (!wholeMultiple)
		texture = vid.drawsInSoftware ? ScaledTexture(destW, destH)
		                              : ScaledTexture(kScreenW * kx, kScreenH * ky);
	void* data = nullptr;
	int pitch = 0;
	if (!texture) {
		// Plain nearest-neighbour: exact for a whole multiple, and the fallback.
		if (SDL_LockTexture(vid.screen, nullptr, &data, &pitch) != 0) return nullptr;
		VID_PrescaleScreen(pixels, vid.colours, 1, 1, data, pitch);
		SDL_UnlockTexture(vid.screen);
		return vid.screen;
	}
	if (SDL_LockTexture(texture, nullptr, &data, &pitch) != 0) return nullptr;
	if (vid.drawsInSoftware)
		VID_ScaleScreen(pixels, vid.colours, kx, ky, destW, destH, data, pitch);
	else
		VID_PrescaleScreen(pixels, vid.colours, kx, ky, data, pitch);
	SDL_UnlockTexture(texture);
	return texture;
}

// After a lost graphics device every texture is gone.
void RecreateTextures() {
	DestroyTexture(&vid.scaled);
	DestroyTexture(&vid.screen);
	CreateScreenTexture();
	vid.needsRedraw = true;
}

// With no display at all SDL falls back to drivers that show nothing; a
// window nobody can see is taken for one only when asked for by name.
bool OnADisplay() {
	const char* driver = SDL_GetCurrentVideoDriver();
	if (!driver) return false;
	const std::string name = driver;
	if (name != "offscreen" && name != "dummy") return true;
	const char* asked = SDL_getenv("SDL_VIDEODRIVER");
	return asked && name == asked;
}

void HandleWindowEvent(const SDL_WindowEvent& event, VideoEvents* events) {
	switch (event.event) {
	case SDL_WINDOWEVENT_CLOSE: events->quit = true; break;
	case SDL_WINDOWEVENT_SIZE_CHANGED:
	case SDL_WINDOWEVENT_RESIZED:
		// The desktop may have switched fullscreen itself (a title-bar button).
		MatchCursorToMode();
		vid.needsRedraw = true;
		break;
	case SDL_WINDOWEVENT_EXPOSED:
	case SDL_WINDOWEVENT_SHOWN:
	case SDL_WINDOWEVENT_RESTORED:
	case SDL_WINDOWEVENT_MAXIMIZED:
#if SDL_VERSION_ATLEAST(2, 0, 18)
	case SDL_WINDOWEVENT_DISPLAY_CHANGED:
#endif
		vid.needsRedraw = true;
		break;
	default: break;
	}
}

void SettleKeypadKey(VideoEvents* events) {
	if (vid.keypadKey) events->keys.push_back(*vid.keypadKey);
	vid.keypadKey.reset();
}

void HandleKeyDown(const SDL_KeyboardEvent& event, VideoEvents* events) {
	const KeyResult result = VID_TranslateKeyDown(event.keysym.sym, event.keysym.mod, event.repeat);
	switch (result.action) {
	case KeyAction::GameKey:
		if (result.yieldsToText)
			vid.keypadKey = result.key;
		else
			events->keys.push_back(result.key);
		break;
	case KeyAction::ToggleFullscreen: ToggleFullscreen(); break;
	case KeyAction::Screenshot: events->screenshot = true; break;
	case KeyAction::None: break;
	}
}

bool Open(const VideoConfig& config, std::string* error) {
	Close();
	SDL_SetMainReady();
	// The machine paces its frames and handles its signals itself.
	SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
	SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
	// Software drawing goes straight to the window, not once more through a
	// graphics library's texture.
	SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
	// Without this, Windows stretches the window's bitmap on high-DPI screens.
	SDL_SetHint("SDL_WINDOWS_DPI_AWARENESS", "permonitorv2");
	if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Fail(error, "cannot start the video");
	vid.videoStarted = true;
	if (!OnADisplay()) {
		*error = "cannot open the window: no display found (is DISPLAY or WAYLAND_DISPLAY set?)";
		Close();
		return false;
	}
	vid.squarePixels = config.squarePixels;

	SDL_Rect usable{0, 0, 0, 0};
	if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = SDL_Rect{0, 0, 0, 0};
	const int baseH = VID_BaseHeight(config.squarePixels);
	const int scale = VID_DefaultScale(usable.w, usable.h, config.squarePixels, config.scale.value_or(0));
	Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
	if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
	vid.window = SDL_CreateWindow("BRAXOMEL", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
	                              kScreenW * scale, baseH * scale, flags);
	if (!vid.window) return Fail(error, "cannot open the window");
	SDL_SetWindowMinimumSize(vid.window, kScreenW, baseH);

	vid.renderer = CreateRenderer();
	if (!vid.renderer) return Fail(error, "cannot draw in the window");
	vid.maxPrescale = MaxPrescale();
	vid.textureFormat = TextureFormat();
	vid.drawsInSoftware = DrawsInSoftware();
	if (!CreateScreenTexture()) return Fail(error, "cannot make the picture's texture");

	VID_WatchX11(vid.window, I_DisplayLost);
	SDL_StartTextInput();
	MatchCursorToMode();
	vid.keyMod = 0;
	vid.keypadKey.reset();
	vid.needsRedraw = true;
	return true;
}

void Close() {
	DestroyTexture(&vid.scaled);
	DestroyTexture(&vid.screen);
	vid.scaledW = vid.scaledH = 0;
	if (vid.renderer) SDL_DestroyRenderer(vid.renderer);
	vid.renderer = nullptr;
	if (vid.window) {
		SDL_StopTextInput();
		SDL_DestroyWindow(vid.window);
	}
	vid.window = nullptr;
	if (vid.videoStarted) {
		SDL_QuitSubSystem(SDL_INIT_VIDEO);
		if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
	}
	vid.videoStarted = false;
	vid.needsRedraw = false;
}

void Present(const uint8_t* pixels, const DacEntry* palette, const PortView&) {
	if (!vid.window || !vid.screen) return;
	int drawableW = 0, drawableH = 0;
	SDL_GetRendererOutputSize(vid.renderer, &drawableW, &drawableH);
	SDL_Rect dest;
	const bool visible = VID_DestinationRect(drawableW, drawableH, vid.squarePixels, &dest.x,
	                                         &dest.y, &dest.w, &dest.h);
	VID_ExpandPalette(palette, vid.colours);
	SDL_Texture* picture = visible ? UploadPicture(pixels, dest.w, dest.h) : nullptr;
	// Bars need clearing; a picture over the whole drawable leaves nothing to clear.
	if (!picture || dest.w != drawableW || dest.h != drawableH) {
		SDL_SetRenderDrawColor(vid.renderer, 0, 0, 0, 255);
		SDL_RenderClear(vid.renderer);
	}
	if (picture) SDL_RenderCopy(vid.renderer, picture, nullptr, &dest);
	SDL_RenderPresent(vid.renderer);
	vid.needsRedraw = false;
}

void PollEvents(VideoEvents* events) {
	if (!vid.window) return;
	SDL_Event event;
	while (SDL_PollEvent(&event)) {
		if (event.type == SDL_TEXTINPUT)
			vid.keypadKey.reset();  // the press typed a digit instead
		else
			SettleKeypadKey(events);
		switch (event.type) {
		case SDL_QUIT: events->quit = true; break;
		case SDL_WINDOWEVENT: HandleWindowEvent(event.window, events); break;
		case SDL_KEYDOWN:
			vid.keyMod = event.key.keysym.mod;
			HandleKeyDown(event.key, events);
			break;
		case SDL_KEYUP: vid.keyMod = event.key.keysym.mod; break;
		case SDL_TEXTINPUT: VID_TranslateText(event.text.text, vid.keyMod, &events->keys); break;
		case SDL_RENDER_TARGETS_RESET: vid.needsRedraw = true; break;
		case SDL_RENDER_DEVICE_RESET: RecreateTextures(); break;
		default: break;
		}
	}
	SettleKeypadKey(events);
	if (const char* lost = VID_X11WindowLost()) events->lost = lost;
}

bool NeedsRedraw() { return vid.needsRedraw; }

void WaitUntil(SteadyClock::time_point due) { std::this_thread::sleep_until(due); }

void SetTitle(const std::string& title) {
	if (vid.window) SDL_SetWindowTitle(vid.window, title.c_str());
}

constexpr VideoBackend kWindow{Open, Close, Present, PollEvents, NeedsRedraw, WaitUntil, SetTitle};

}  // namespace

const VideoBackend& VID_Window() { return kWindow; }
