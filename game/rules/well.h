// The well and the falling piece in it.
#pragma once
#include <cstdint>

// 1 when the falling piece in its current orientation fits with its box's
// left column at well column x (wrapped: -1 and WellW are allowed) and its
// top row at well row y; rows above the well count as free, the floor and
// settled cells do not. 0 otherwise.
int16_t Fits(int16_t x, int16_t y);
// Turns the falling piece dir quarter turns (+1 clockwise, -1 anticlockwise);
// a turn that does not fit where the piece is leaves it as it was.
void RotatePiece(int16_t dir);
// Settles the falling piece into the well in random colours; ends the game
// when its box is still in row 0; otherwise removes full rows (flashing and
// raising Speed when any go) and spawns the next piece.
void LockPiece();
// 1 when every cell of row y is settled; 0 for a row outside the well.
int16_t RowFull(int16_t y);
// Removes row y: every row above it moves down one.
void CollapseRow(int16_t y);
