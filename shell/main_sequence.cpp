// The program's main sequence: the graphics mode, the first waiting piece,
// the catalogue, one game, the end.
#include "shell/main_sequence.h"

#include <cmath>

#include "rules/game_state.h"
#include "rules/pieces.h"
#include "rules/play_loop.h"
#include "shell/screen_services.h"

void InitRandom() {
	SetGraphicsMode();
	// Drawn before any seeding, so the first piece is the same on every run.
	NextPiece = static_cast<int16_t>(static_cast<int16_t>(std::floor(Random() * 20.0)) % 7);
	Speed = 10;
}

void MainSequence() {
	Well.Create(1, 1);
	RowStart.assign(2, 0);
	CreateImage(WellImage, 1);
	CreateImage(NextImage, 1);
	SetGraphicsMode();
	InitRandom();
	InitPieces();
	RunGame();
	Terminate();
}
