// The file helpers know nothing of what shows the machine.
#include "vid_backend.h"
