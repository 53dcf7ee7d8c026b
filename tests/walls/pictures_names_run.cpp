// Pictures are written without a run.
#include "i_system.h"
