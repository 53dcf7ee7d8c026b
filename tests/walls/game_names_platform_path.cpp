// Not even by the platform's directory name.
#include "platform/i_video.h"
