// The file helpers know no other room of the port.
#include "i_calm.h"
