// The stand-in PC knows nothing of the run that drives it.
#include "i_system.h"
