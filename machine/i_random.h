// The machine's random generator: uniform in [0, 1), multiples of 2^-24,
// from a fixed start state on every run.
#pragma once

void I_ResetRandom();          // the fixed start state
void I_SeedRandom(double seed);
float I_Random();
