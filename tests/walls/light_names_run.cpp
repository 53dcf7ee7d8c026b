// The flash report and the calm presentation are handed their frames;
// they never reach into the run loop.
#include "i_system.h"
