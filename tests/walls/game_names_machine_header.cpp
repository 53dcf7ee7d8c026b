// A game file may not reach the stand-in PC's headers.
#include "i_video.h"
