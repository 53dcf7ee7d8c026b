// The window behind the stand-in PC: the indexed screen shown through its
// palette, crisp and undistorted at any window size, and the keyboard turned
// into the PC's key codes. The rest of the window is beside it: the keys'
// meaning (vid_sdl_keys.cpp), the pads (vid_sdl_pad.cpp) and X11's error
// handlers (vid_x11.cpp).
#include "vid_window.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <thread>

#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <SDL_opengl.h>

#include "i_overlay.h"
#include "vid_scale.h"
#include "vid_sdl_keys.h"
#include "vid_sdl_pad.h"
#include "vid_x11.h"

// ---- The window ---------------------------------------------------------

namespace {

struct Window {
	bool videoStarted = false;
	SDL_Window* window = nullptr;
	SDL_Renderer* renderer = nullptr;
	// Each present rewrites the plain screen. When the destination is a whole
	// multiple of it, the renderer's nearest-neighbour stretch is exact and
	// that is all. Otherwise a graphics card blows the screen up by whole
	// factors into a render target, for one smoothed stretch that only
	// shrinks it a little; drawing on the processor gets the finished picture
	// instead, smoothed here, and only copies it. A renderer that cannot draw
	// into textures gets the blown-up picture from here.
	SDL_Texture* screen = nullptr;  // 320 x 200, nearest
	SDL_Texture* scaled = nullptr;  // 320 * kx x 200 * ky linear, or finished
	int scaledW = 0, scaledH = 0;
	SDL_Texture* target = nullptr;  // the card's blow-up of the screen, linear
	int targetW = 0, targetH = 0;
	bool cardPrescales = false;     // the renderer draws into textures
	int maxPrescale = 0;  // 0: the renderer cannot hold a blown-up screen
	bool drawsInSoftware = false;
	Uint32 textureFormat = SDL_PIXELFORMAT_ARGB8888;
	bool squarePixels = false;
	bool needsRedraw = false;
	uint16_t keyMod = 0;  // modifiers of the latest key event, for its text
	// A keypad key waiting to see whether its press also types a digit; the
	// text, when there is any, comes as the very next event.
	std::optional<KeyCode> keypadKey;
	// A bound key's press: its typed text, the very next event, is no key.
	bool dropText = false;
	uint32_t colours[256] = {};
	bool hasFocus = true, minimised = false;
	bool pointerShown = true;
	SteadyClock::time_point pointerMoved;
	std::string lost;  // why the window can show nothing more; empty while it can
	int scale = 0;     // the window's size as last reported, in multiples of the base shape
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

// The pointer would only sit on the picture: it shows in a window while it
// moves and hides two seconds after it stopped; in fullscreen it never shows.
constexpr auto kPointerShown = std::chrono::seconds(2);

void ShowPointer(bool show) {
	if (show == vid.pointerShown) return;
	SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
	vid.pointerShown = show;
}

void MatchCursorToMode() {
	ShowPointer(!IsFullscreen() && SteadyClock::now() - vid.pointerMoved < kPointerShown);
}

void ToggleFullscreen(VideoEvents* events) {
	const bool fullscreen = !IsFullscreen();
	SDL_SetWindowFullscreen(vid.window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
	MatchCursorToMode();
	vid.needsRedraw = true;
	events->fullscreen = fullscreen;
}

// A window manager or another program may size the window below its
// minimum, where the picture's pixels would no longer show; it goes back.
void KeepTheSmallestSize() {
	if (IsFullscreen()) return;
	int width = 0, height = 0, minW = 0, minH = 0;
	SDL_GetWindowSize(vid.window, &width, &height);
	SDL_GetWindowMinimumSize(vid.window, &minW, &minH);
	if (width < minW || height < minH) SDL_SetWindowSize(vid.window, std::max(width, minW), std::max(height, minH));
}

// The window's size in whole multiples of its base shape, as --scale names
// it, once the player has sized it to another; a fullscreen or maximised
// window is no size the player chose.
void ReportScale(VideoEvents* events) {
	if (SDL_GetWindowFlags(vid.window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED)) return;
	int width = 0, height = 0;
	SDL_GetWindowSize(vid.window, &width, &height);
	const int scale = std::max(1, std::min(width / kScreenW, height / VID_BaseHeight(vid.squarePixels)));
	if (scale == vid.scale) return;
	vid.scale = scale;
	events->windowScale = scale;
}

// The game pauses while the window has no keyboard focus or is minimised.
void SetFocus(bool hasFocus, bool minimised, VideoEvents* events) {
	const bool before = vid.hasFocus && !vid.minimised, focused = hasFocus && !minimised;
	vid.hasFocus = hasFocus;
	vid.minimised = minimised;
	if (focused != before) events->focused = focused;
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

// The graphics card's own blow-up: the plain screen drawn nearest-neighbour
// into a render target of kx x ky times its size, which the final copy then
// stretches smoothly; null when the renderer cannot do it.
SDL_Texture* PrescaleOnTheCard(int kx, int ky) {
	const int width = kScreenW * kx, height = kScreenH * ky;
	if (!vid.target || vid.targetW != width || vid.targetH != height) {
		DestroyTexture(&vid.target);
		vid.targetW = vid.targetH = 0;
		vid.target = SDL_CreateTexture(vid.renderer, vid.textureFormat, SDL_TEXTUREACCESS_TARGET, width, height);
		if (!vid.target) {
			vid.cardPrescales = false;  // no use trying again every frame
			return nullptr;
		}
		SDL_SetTextureScaleMode(vid.target, SDL_ScaleModeLinear);
		SDL_SetTextureBlendMode(vid.target, SDL_BLENDMODE_NONE);
		vid.targetW = width;
		vid.targetH = height;
	}
	const bool drawn = SDL_SetRenderTarget(vid.renderer, vid.target) == 0 &&
	                   SDL_RenderCopy(vid.renderer, vid.screen, nullptr, nullptr) == 0;
	SDL_SetRenderTarget(vid.renderer, nullptr);
	return drawn ? vid.target : nullptr;
}

// Writes the picture for a destination of destW x destH into the texture
// that suits it, and returns that texture (null when it cannot be written).
SDL_Texture* UploadPicture(const uint8_t* pixels, int destW, int destH) {
	int kx = 1, ky = 1;
	if (vid.maxPrescale >= 1) VID_PrescaleFactors(destW, destH, vid.maxPrescale, &kx, &ky);
	const bool wholeMultiple = kScreenW * kx == destW && kScreenH * ky == destH;
	void* data = nullptr;
	int pitch = 0;
	// The plain screen: the whole picture for a whole multiple (the final
	// nearest-neighbour copy is exact), and the card's source otherwise.
	const auto uploadScreen = [&] {
		if (SDL_LockTexture(vid.screen, nullptr, &data, &pitch) != 0) return false;
		VID_PrescaleScreen(pixels, vid.colours, 1, 1, data, pitch);
		SDL_UnlockTexture(vid.screen);
		return true;
	};
	if (wholeMultiple) return uploadScreen() ? vid.screen : nullptr;
	if (!vid.drawsInSoftware && vid.cardPrescales) {
		if (!uploadScreen()) return nullptr;
		if (SDL_Texture* target = PrescaleOnTheCard(kx, ky)) return target;
	}
	SDL_Texture* texture = vid.drawsInSoftware ? ScaledTexture(destW, destH)
	                                           : ScaledTexture(kScreenW * kx, kScreenH * ky);
	if (!texture) return uploadScreen() ? vid.screen : nullptr;  // plain nearest-neighbour at last
	if (SDL_LockTexture(texture, nullptr, &data, &pitch) != 0) return nullptr;
	if (vid.drawsInSoftware)
		VID_ScaleScreen(pixels, vid.colours, kx, ky, destW, destH, data, pitch);
	else
		VID_PrescaleScreen(pixels, vid.colours, kx, ky, data, pitch);
	SDL_UnlockTexture(texture);
	return texture;
}

// The renderer for the window, and what it can do.
bool StartRenderer() {
	vid.renderer = CreateRenderer();
	if (!vid.renderer) return false;
	vid.maxPrescale = MaxPrescale();
	vid.textureFormat = TextureFormat();
	// A graphics library that only emulates a card (one the player chose
	// with SDL_RENDER_DRIVER) draws on the processor too: it gets the
	// finished picture like SDL's own software drawing, as every pass of its
	// own costs more than the whole picture made here.
	vid.drawsInSoftware = DrawsInSoftware() || EmulatesAGraphicsCard(vid.renderer);
	vid.cardPrescales = !vid.drawsInSoftware && SDL_RenderTargetSupported(vid.renderer);
	return true;
}

void DestroyTextures() {
	DestroyTexture(&vid.target);
	vid.targetW = vid.targetH = 0;
	DestroyTexture(&vid.scaled);
	vid.scaledW = vid.scaledH = 0;
	DestroyTexture(&vid.screen);
}

// After a lost graphics device every texture is gone. Made again, or with a
// new renderer when that fails; a window that can show nothing more is a
// lost display, not a black window that says nothing.
void RecreateTextures() {
	DestroyTextures();
	vid.needsRedraw = true;
	if (CreateScreenTexture()) return;
	SDL_DestroyRenderer(vid.renderer);
	if (StartRenderer() && CreateScreenTexture()) return;
	vid.lost = std::string("the graphics device was reset and the picture cannot be drawn again: ") + SDL_GetError();
}

// The window's size in multiples of its base shape: the one asked for when
// it fits the desktop, otherwise the largest that does.
int WindowScale(const VideoConfig& config, int baseH) {
	SDL_Rect usable{0, 0, 0, 0};
	if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
		return config.scale.value_or(1);  // a desktop of unknown size takes what is asked
	const int fitting = VID_FittingScale(usable.w, usable.h, config.squarePixels);
	if (!config.scale) return fitting;
	if (*config.scale > fitting)
		std::fprintf(stderr, "braxomel: a window of scale %d (%d x %d) does not fit the %d x %d desktop; opening it at scale %d\n",
		             *config.scale, kScreenW * *config.scale, baseH * *config.scale, usable.w, usable.h, fitting);
	return std::min(*config.scale, fitting);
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
		KeepTheSmallestSize();
		ReportScale(events);
		vid.needsRedraw = true;
		break;
	case SDL_WINDOWEVENT_FOCUS_GAINED: SetFocus(true, vid.minimised, events); break;
	case SDL_WINDOWEVENT_FOCUS_LOST: SetFocus(false, vid.minimised, events); break;
	case SDL_WINDOWEVENT_MINIMIZED:
	case SDL_WINDOWEVENT_HIDDEN: SetFocus(vid.hasFocus, true, events); break;
	case SDL_WINDOWEVENT_RESTORED:
	case SDL_WINDOWEVENT_SHOWN:
		SetFocus(vid.hasFocus, false, events);
		vid.needsRedraw = true;
		break;
	case SDL_WINDOWEVENT_ENTER:
	case SDL_WINDOWEVENT_EXPOSED:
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
	vid.dropText = result.ownsText;
	switch (result.action) {
	case KeyAction::GameKey:
		if (result.yieldsToText)
			vid.keypadKey = result.key;
		else
			events->keys.push_back(result.key);
		break;
	case KeyAction::ToggleFullscreen: ToggleFullscreen(events); break;
	case KeyAction::Screenshot: events->screenshot = true; break;
	case KeyAction::Pause: events->pause = true; break;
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

	const int baseH = VID_BaseHeight(config.squarePixels);
	const int scale = WindowScale(config, baseH);
	Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
	if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
	vid.window = SDL_CreateWindow("BRAXOMEL", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
	                              kScreenW * scale, baseH * scale, flags);
	vid.scale = scale;
	if (!vid.window) return Fail(error, "cannot open the window");
	SDL_SetWindowMinimumSize(vid.window, kScreenW, baseH);

	if (!StartRenderer()) return Fail(error, "cannot draw in the window");
	if (!CreateScreenTexture()) return Fail(error, "cannot make the picture's texture");

	VID_WatchX11(vid.window, config.displayLost);
	SDL_StartTextInput();
	vid.pointerShown = true;
	vid.pointerMoved = SteadyClock::now();
	MatchCursorToMode();
	vid.keyMod = 0;
	vid.keypadKey.reset();
	vid.dropText = false;
	VID_BindKeys(config.bindings);
	vid.hasFocus = true;
	vid.minimised = false;
	vid.needsRedraw = true;
	VID_OpenPads(config.padsWithoutFocus);
	return true;
}

void Close() {
	VID_ClosePads();
	DestroyTextures();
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
	vid.lost.clear();
}

// The port's view over the picture (the pause, a note), scaled with it.
void DrawPortView(const PortView& view, const SDL_Rect& dest) {
	for (const OverlayShape& shape : I_OverlayShapes(view)) {
		const OverlayRect& r = shape.rect;
		const int left = dest.x + r.x * dest.w / kScreenW, right = dest.x + (r.x + r.w) * dest.w / kScreenW;
		const int top = dest.y + r.y * dest.h / kScreenH, bottom = dest.y + (r.y + r.h) * dest.h / kScreenH;
		const SDL_Rect rect{left, top, right - left, bottom - top};
		SDL_SetRenderDrawBlendMode(vid.renderer, shape.alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
		SDL_SetRenderDrawColor(vid.renderer, shape.r, shape.g, shape.b, shape.alpha);
		SDL_RenderFillRect(vid.renderer, &rect);
	}
	SDL_SetRenderDrawBlendMode(vid.renderer, SDL_BLENDMODE_NONE);
}

void Present(const uint8_t* pixels, const DacEntry* palette, const PortView& view) {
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
	if (visible) DrawPortView(view, dest);
	SDL_RenderPresent(vid.renderer);
	vid.needsRedraw = false;
}

void PollEvents(VideoEvents* events) {
	if (!vid.window) return;
	SDL_Event event;
	while (SDL_PollEvent(&event)) {
		if (VID_PadEvent(event, &events->pads)) continue;
		if (event.type == SDL_TEXTINPUT) {
			vid.keypadKey.reset();  // the press typed a digit instead
		} else {
			SettleKeypadKey(events);
			if (event.type != SDL_KEYDOWN) vid.dropText = false;
		}
		switch (event.type) {
		case SDL_QUIT: events->quit = true; break;
		case SDL_WINDOWEVENT: HandleWindowEvent(event.window, events); break;
		case SDL_KEYDOWN:
			vid.keyMod = event.key.keysym.mod;
			HandleKeyDown(event.key, events);
			break;
		case SDL_KEYUP: vid.keyMod = event.key.keysym.mod; break;
		case SDL_TEXTINPUT:
			if (!vid.dropText) VID_TranslateText(event.text.text, vid.keyMod, &events->keys);
			vid.dropText = false;
			break;
		case SDL_MOUSEMOTION:
			vid.pointerMoved = SteadyClock::now();
			MatchCursorToMode();
			break;
		case SDL_RENDER_TARGETS_RESET: vid.needsRedraw = true; break;
		case SDL_RENDER_DEVICE_RESET: RecreateTextures(); break;
		default: break;
		}
	}
	SettleKeypadKey(events);
	MatchCursorToMode();  // two seconds without motion hide it
	if (const char* lost = VID_X11WindowLost()) events->lost = lost;
	if (!vid.lost.empty()) events->lost = vid.lost;
}

bool NeedsRedraw() { return vid.needsRedraw; }

void WaitUntil(SteadyClock::time_point due) { std::this_thread::sleep_until(due); }

void SetTitle(const std::string& title) {
	if (vid.window) SDL_SetWindowTitle(vid.window, title.c_str());
}

bool KnowsKey(const std::string& name) { return VID_KnowsKey(name); }

// The window's sleeps end on time, so nothing is made up beyond the one
// period the pacing always allows: a frame later than that means the machine
// cannot keep up, and the game slows down.
constexpr VideoBackend kWindow{Open,        Close,     Present, PollEvents, NeedsRedraw,
                               WaitUntil,   SetTitle,  SteadyClock::duration::zero(), KnowsKey, false,
                               nullptr};

}  // namespace

const VideoBackend& VID_Window() { return kWindow; }
