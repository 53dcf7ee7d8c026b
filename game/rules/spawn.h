// Bringing in the next piece.
#pragma once
#include <cstdint>

// A piece drawn at random as every waiting piece is: 0..5 three times in
// twenty, the square (6) twice.
int16_t RandomPiece();
// Makes the waiting piece the falling one at the top centre in orientation
// 0, draws a new waiting piece and shows it in the preview left of the well.
void SpawnPiece();
