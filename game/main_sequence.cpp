// The program's main sequence: the graphics mode, the first waiting piece,
// the catalogue, one game, the end.
#include "main_sequence.h"

#include "rules/game_state.h"
#include "rules/pieces.h"
#include "rules/play_loop.h"
#include "rules/spawn.h"
#include "screen_services.h"

void InitRandom() {
	SetGraphicsMode();
	// Drawn before any seeding, so the first piece is the same on every run.
	NextPiece = RandomPiece();
	Speed = 10;
}

void StartProgram() {
	Well.Create(1, 1);
	RowStart.assign(2, 0);
	CreateImage(WellImage, 1);
	CreateImage(NextImage, 1);
	SetGraphicsMode();
	InitRandom();
	InitPieces();
}

void MainSequence() {
	// The module-wide state as a program just started has it: all zero (a
	// run begun again after the viewer went back starts here too).
	ResetGameState();
	StartProgram();
	RunGame();
	Terminate();
}
