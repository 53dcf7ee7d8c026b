#pragma once
#include <cstdint>
#include <string>

// Play-loop state beyond the shared geometry.
extern int32_t WobbleDue, ScrollDue;
extern float DropInterval;
extern double LastDrop;
extern std::string Key;

void RunGame();
// The well's geometry, its empty blocks and row offsets, and the renderer's
// starting offsets, for the size chosen.
void PrepareWell();
// Prepares play once the size is known: the well, the first piece, the timers.
void StartPlay();
// One pass of the frame loop; returns 1 when Esc ended it.
int16_t PlayFrame();
void UpdateEffectTimers();
void HandleKey();
void ApplyGravity();
