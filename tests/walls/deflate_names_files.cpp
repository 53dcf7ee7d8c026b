// DEFLATE knows nothing of the port, not even its files.
#include "i_file.h"
