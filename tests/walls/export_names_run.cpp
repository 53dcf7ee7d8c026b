// The export is handed its frames; it never reaches into the run loop.
#include "i_system.h"
