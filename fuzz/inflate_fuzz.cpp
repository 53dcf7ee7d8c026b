// Feeds arbitrary bytes to the inflater, as a link may: it never makes more
// than its limit, and what it reads whole, either effort of the encoder
// makes again into a stream that reads back the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "i_deflate.h"
#include "i_inflate.h"

namespace {

void Fail(const char* what) {
	std::fprintf(stderr, "invariant broken: %s\n", what);
	std::abort();
}

constexpr size_t kLimit = 1 << 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
	std::string out;
	const Inflated result = I_Inflate(std::string_view(reinterpret_cast<const char*>(data), size), kLimit, &out);
	if (out.size() > kLimit) Fail("more than the limit made");
	if (result != Inflated::kWhole) return 0;
	for (const DeflateEffort effort : {DeflateEffort::kSmallest, DeflateEffort::kQuick}) {
		std::string again;
		if (I_Inflate(I_Deflate(out, effort), kLimit, &again) != Inflated::kWhole || again != out)
			Fail("the encoder's stream does not read back");
	}
	return 0;
}
