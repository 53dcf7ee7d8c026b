// The port and the headless display never name the window: a program of
// the port alone that does finds no window to link, as the tools and the
// benchmarks, which leave SDL out, would not.
#include "vid_window.h"

int main() { return VID_Window().knowsKey ? 0 : 1; }
