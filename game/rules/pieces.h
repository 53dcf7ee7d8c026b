// The piece catalogue: seven pieces in four orientations each.
#pragma once
#include <cstdint>

#include "rules/game_state.h"

// Fills PieceMask with the 28 masks, once, before any piece is decoded.
void InitPieces();
// Sets all 16 cells of `cells` from the mask of piece (0..6) in orientation
// (0..3): 1 where the mask's bit is set, 0 elsewhere.
void DecodePiece(int16_t piece, int16_t orientation, CellGrid& cells);
