// Only the window's display talks to SDL.
#include <SDL.h>
