// Links in the page: the page reads a link's recording itself, with the
// browser's own inflater, and hands the program a script; it makes its
// links with the program's encoder, so they are the ones --link makes.
#include <cstdlib>
#include <string>

#include "i_link.h"

bool I_InflateLink(std::string_view, size_t, std::string*, std::string* why) {
	*why = "the page reads its links itself";
	return false;
}

extern "C" {
// The fragment of a link to the recording of size bytes at text: valid until
// the next call.
const char* braxomel_link_fragment(const char* text, int size) {
	static std::string fragment;
	fragment = I_LinkFragment(std::string_view(text, static_cast<size_t>(size)));
	return fragment.c_str();
}
}
