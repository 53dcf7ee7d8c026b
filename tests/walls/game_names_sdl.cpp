// A game file may not reach the window library.
#include <SDL.h>
