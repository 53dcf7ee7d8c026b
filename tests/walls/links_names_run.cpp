// Links are made and read without a run.
#include "i_system.h"
