// The game proper: title, size, play.
#pragma once
#include <cstdint>

// The title, the size selection and the frame loop; returns on Esc.
void RunGame();
// The well's geometry, its empty blocks and row offsets, and the renderer's
// starting offsets, for the size chosen.
void PrepareWell();
// Prepares play once the size is known: the well, the first piece, the timers.
void StartPlay();
// One pass of the frame loop; returns 1 when Esc ended it.
int16_t PlayFrame();
// Switches the wobble and the scroll on and off when their deadlines come.
void UpdateEffectTimers();
// Acts on this frame's Key: move, turn, drop, lock, the effects' keys, flash.
void HandleKey();
// Moves the falling piece one row down, or locks it, once its interval has
// passed since the last step.
void ApplyGravity();
