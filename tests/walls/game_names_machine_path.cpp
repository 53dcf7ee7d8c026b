// Not even by the folder it is in.
#include "machine/i_video.h"
