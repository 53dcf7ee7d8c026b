#pragma once
#include <cstdint>
#include <string>

// Play-loop state beyond the shared geometry.
extern int32_t WobbleDue, ScrollDue;
extern float DropInterval;
extern double LastDrop;
extern std::string Key;

void RunGame();
// Prepares play once the size is known: geometry, blocks, the first piece.
void StartPlay();
// One pass of the frame loop; returns 1 when Esc ended it.
int16_t PlayFrame();
void UpdateEffectTimers();
void HandleKey();
void ApplyGravity();
