#pragma once
#include <cstdint>

// A piece drawn at random as every waiting piece is.
int16_t RandomPiece();
void SpawnPiece();
