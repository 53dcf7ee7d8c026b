// Raw DEFLATE (RFC 1951), as small as the format lets a recording be: the
// encoder behind the links, for the program and the page alike. Any inflater
// reads what it writes.
#pragma once
#include <string>
#include <string_view>

// The bytes compressed as one raw DEFLATE stream (no zlib or gzip wrapper).
std::string I_Deflate(std::string_view data);
