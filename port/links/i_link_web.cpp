// Links in the page, made and read by the program's own code, so they are
// the ones --link makes and plays, with the same messages.
//
// To play a link, the page gives main the address's fragment ("#r=...") as
// the value of --script, as it gives a script's file name: the program
// reads it as natively. A bad link ends main with status 2, and the reason
// on standard error, the line "braxomel: bad link: " and one of
//   it holds no recording after #r=
//   it is cut short
//   "C" at character N after #r= is not base64url
//     (a byte B at character N ... for a byte that is not printable ASCII)
//   its recording is not DEFLATE data
//   it goes on past the end of its recording's DEFLATE data
//   its recording inflates past 16 MiB
// or, for a link that holds a bad script, "braxomel: the link's recording:
// line N: ...". Nothing runs then, and no file is written.
#include <cstdlib>
#include <string>

#include "i_link.h"

extern "C" {
// The fragment of a link to the recording of size bytes at text: valid until
// the next call.
const char* braxomel_link_fragment(const char* text, int size) {
	static std::string fragment;
	fragment = I_LinkFragment(std::string_view(text, static_cast<size_t>(size)));
	return fragment.c_str();
}
}
