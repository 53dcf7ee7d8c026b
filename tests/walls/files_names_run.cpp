// The file helpers are the ground of the port: they know no run loop.
#include "i_system.h"
