#pragma once

void InitRandom();
// The start of the main sequence, up to the game: the arrays, the graphics
// mode, the first waiting piece and Speed, the catalogue.
void StartProgram();
// The program's main sequence, from the module-wide state at zero and the
// graphics mode to Terminate.
[[noreturn]] void MainSequence();
