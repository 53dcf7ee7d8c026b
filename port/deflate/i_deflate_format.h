// What the format (RFC 1951) fixes, which the encoder and the inflater
// share: the match lengths and distances, their codes' bases and extra
// bits, the order of a block's code-length code lengths, and the fixed code.
#pragma once
#include <array>
#include <cstddef>

inline constexpr size_t kWindow = 32768;
inline constexpr int kMinMatch = 3, kMaxMatch = 258;
inline constexpr int kEndOfBlock = 256, kLengthCodes = 19;

inline constexpr std::array<int, 29> kLengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                    31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
inline constexpr std::array<int, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                     2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
inline constexpr std::array<int, 30> kDistanceBase = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                                      33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                                      1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
inline constexpr std::array<int, 30> kDistanceExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                       6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a block gives its code-length code's own lengths.
inline constexpr std::array<int, kLengthCodes> kLengthOrder = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// The fixed code: the length of each of its 288 literal and length codes
// (its 32 distance codes have 5 bits each).
constexpr int FixedLength(size_t symbol) { return symbol < 144 ? 8 : symbol < 256 ? 9 : symbol < 280 ? 7 : 8; }
inline constexpr int kFixedLitLenCodes = 288, kFixedDistanceCodes = 32, kFixedDistanceLength = 5;
