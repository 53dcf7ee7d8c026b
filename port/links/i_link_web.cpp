// Links in the page: the page reads a link's recording itself, with the
// browser's own inflater, and hands the program a script; it makes its
// links with the program's encoder (I_LinkFragment, through the page's
// exports), so they are the ones --link makes.
#include <string>

#include "i_link.h"

bool I_InflateLink(std::string_view, size_t, std::string*, std::string* why) {
	*why = "the page reads its links itself";
	return false;
}
