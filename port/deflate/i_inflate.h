// Raw DEFLATE (RFC 1951) read back, for the links of both editions: a
// link is anyone's text, so each way a stream can be wrong is told apart,
// in the caller's words, and nothing is made past the limit however much
// the data asks for (a few kilobytes of DEFLATE can stand for gigabytes).
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

enum class Inflated {
	kWhole,       // one whole stream, nothing after it
	kCutShort,    // the data ends before the stream does
	kNotDeflate,  // something no DEFLATE stream holds
	kGoesOn,      // bytes after the end of the stream
	kTooLarge,    // it would make more than the limit
};

// The stream's bytes in out (what was made so far, when it is not whole).
Inflated I_Inflate(std::string_view deflated, size_t limit, std::string* out);
