/*
 * Replaces Xlib's two process-wide error handlers, so that a broken connection reaches the
 * caller's callback and a destroyed window is noted as text instead of ending the program.
 * VID_WatchX11 clears the note and installs the handlers; OnError fills the note, and
 * VID_X11WindowLost gives it to whoever asks. Built without SDL's X11 driver, both functions do
 * nothing.
 */
#include "vid_x11.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdlib>

#ifdef SDL_VIDEO_DRIVER_X11

namespace {

void (*onConnectionLost)(const std::string&) = nullptr;
int (*otherErrorHandler)(Display*, XErrorEvent*) = nullptr;
std::string windowLost;

// Xlib's handler for a broken connection must not return.
int OnConnectionLost(Display* display) {
	onConnectionLost(std::string("the connection to the X server ") + XDisplayString(display) + " was lost");
	std::abort();  // not reached: the handler ends the program
}

int OnError(Display* display, XErrorEvent* event) {
	if (event->error_code == BadWindow || event->error_code == BadDrawable) {
		// Further requests on the dead window may fail too; the first reason is kept.
		if (windowLost.empty()) {
			char text[128] = "";
			XGetErrorText(display, event->error_code, text, sizeof text);
			windowLost = std::string("the window was destroyed (") + text + ")";
		}
		return 0;
	}
	return otherErrorHandler ? otherErrorHandler(display, event) : 0;
}

}  // namespace

void VID_WatchX11(SDL_Window* window, void (*connectionLost)(const std::string& reason)) {
	windowLost.clear();
	SDL_SysWMinfo info;
	SDL_VERSION(&info.version);
	if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
	onConnectionLost = connectionLost;
	if (connectionLost) XSetIOErrorHandler(OnConnectionLost);
	const auto previous = XSetErrorHandler(OnError);
	// On a second watch the previous handler is OnError itself; storing it would make OnError call
	// itself without end.
	if (previous != OnError) otherErrorHandler = previous;
}

const char* VID_X11WindowLost() { return windowLost.empty() ? nullptr : windowLost.c_str(); }

#else

void VID_WatchX11(SDL_Window*, void (*)(const std::string&)) {}
const char* VID_X11WindowLost() { return nullptr; }

#endif
