#include "i_digest.h"

#include <cstdio>

uint64_t I_PictureDigest(const uint8_t* pixels, const DacEntry* palette) {
	uint64_t hash = 0xcbf29ce484222325ULL;
	const auto add = [&](uint8_t byte) { hash = (hash ^ byte) * 0x100000001b3ULL; };
	for (int i = 0; i < kScreenW * kScreenH; i++) add(pixels[i]);
	for (int i = 0; i < 256; i++) {
		add(palette[i].r);
		add(palette[i].g);
		add(palette[i].b);
	}
	return hash;
}

std::string I_DigestText(uint64_t digest) {
	char text[17];
	std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(digest));
	return text;
}
