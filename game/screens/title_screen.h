#pragma once
#include <cstdint>

void TitleScreen();
float Distance(float a, float b);
void ProgressBar(float p);
// The picture's value at (x, y) for the current centre.
int16_t PlasmaValue(float x, float y);
