// The X11 display under the window: Xlib ends the program on its own when
// the connection to the X server breaks, or when the window is destroyed
// behind SDL's back. These take those ends over. Apart from vid_sdl.cpp,
// nothing includes this (Xlib's names clash with the machine's).
#pragma once
#include <string>

struct SDL_Window;

// Watches the window's display when it is an X11 one. connectionLost must
// not return: nothing of the display may be touched once it is gone.
// Without one, a lost connection ends the program as Xlib ends it.
void VID_WatchX11(SDL_Window* window, void (*connectionLost)(const std::string& reason));
// Why the window is gone, once a request on it failed; null until then.
const char* VID_X11WindowLost();
