// The port sees the displays through their seam only, never a display's
// own folder.
#include "vid_sdl_keys.h"
