/*
 * Declares the piece setup and the decoding of one orientation into cells.
 */
#pragma once
#include <cstdint>

#include "rules/game_state.h"

void InitPieces();
void DecodePiece(int16_t piece, int16_t orientation, CellGrid& cells);
