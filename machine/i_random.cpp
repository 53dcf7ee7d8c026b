// The random generator: PCG32 (O'Neill's permuted congruential generator),
// its output cut to 24 bits so every value is a multiple of 2^-24 in [0, 1).
#include "i_random.h"

#include <cstdint>
#include <cstring>

static constexpr uint64_t kMultiplier = 6364136223846793005ULL;
static constexpr uint64_t kStartState = 0x853c49e6748fea9bULL;
static constexpr uint64_t kIncrement = 0xda3e39cb94b95bdbULL;

static uint64_t state = kStartState;

static uint32_t Next() {
	const uint64_t old = state;
	state = old * kMultiplier + kIncrement;
	const uint32_t xorshifted = static_cast<uint32_t>(((old >> 18) ^ old) >> 27);
	const uint32_t rot = static_cast<uint32_t>(old >> 59);
	return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
}

void I_ResetRandom() { state = kStartState; }

void I_SeedRandom(double seed) {
	// The seed's bits, mixed (splitmix64) so that nearby seeds such as two
	// clock readings a hundredth apart start far apart.
	uint64_t bits;
	std::memcpy(&bits, &seed, sizeof bits);
	uint64_t z = bits + 0x9e3779b97f4a7c15ULL;
	z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
	z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
	z ^= z >> 31;
	state = 0;
	Next();
	state += z;
	Next();
}

float I_Random() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }
