// The pads and the bindings turn input into keys; the run loop asks them.
#include "i_system.h"
