// The stand-in PC knows nothing of what shows it.
#include "vid_backend.h"
