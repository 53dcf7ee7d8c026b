/*
 * Declares the fit test, turning, locking and the full-row work.
 */
#pragma once
#include <cstdint>

int16_t Fits(int16_t x, int16_t y);
void RotatePiece(int16_t dir);
void LockPiece();
int16_t RowFull(int16_t y);
void CollapseRow(int16_t y);
