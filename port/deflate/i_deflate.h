// Raw DEFLATE (RFC 1951): the encoder behind the links and the pictures, for
// the program and the page alike. Any inflater reads what it writes, and it
// writes the same bytes on every machine.
#pragma once
#include <string>
#include <string_view>

// How hard the encoder works. The smallest, for links, where every byte of
// the address counts: the cheapest parse of all the matches found, priced a
// few times over; past a text's first MiB, a lighter one, within one or two
// percent of it, so that a recording of hours takes under a second, not
// several. Quick, for pictures, which F12 takes between two frames: the
// longest match at each place, about as small as zlib's default.
enum class DeflateEffort { kSmallest, kQuick };

// The bytes compressed as one raw DEFLATE stream (no zlib or gzip wrapper).
std::string I_Deflate(std::string_view data, DeflateEffort effort);
