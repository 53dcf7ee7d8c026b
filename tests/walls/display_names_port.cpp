// A display knows nothing of the port that runs it: it reports through the
// seam, and the port calls it.
#include "i_system.h"
