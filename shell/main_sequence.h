#pragma once

void InitRandom();
// The program's main sequence, from the graphics mode to Terminate.
[[noreturn]] void MainSequence();
