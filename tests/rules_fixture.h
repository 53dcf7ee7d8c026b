// Shared set-up for the tests of the game rules.
#pragma once
#include <cstdint>

#include "i_keyboard.h"
#include "i_system.h"
#include "rules/game_state.h"
#include "rules/pieces.h"
#include "test_support.h"

// A headless machine whose keyboard gets a space long after a game-over
// sequence has begun, so that the sequence's wait for a key ends. A wait
// that never ends stops at the frame limit with status 3 instead of hanging.
inline void StartMachineForTopOut(double clock = 36000.0) {
	MachineConfig config;
	config.headless = true;
	config.startClock = clock;
	config.script.emplace().keys.push_back({300, KeyCode{' ', 0}});
	config.maxFrames = 20000;
	StartTestMachine(config);
}

// Puts the falling piece in the given orientation with its box at (x, y).
inline void PlacePiece(int piece, int rot, int x, int y) {
	CurPiece = static_cast<int16_t>(piece);
	CurRot = static_cast<int16_t>(rot);
	CurX = static_cast<int16_t>(x);
	CurY = static_cast<int16_t>(y);
	DecodePiece(CurPiece, CurRot, PieceCells);
}

// The game's rules on an empty well of the given size, without title,
// selection or play.
inline void StartEmptyWell(int16_t width, int16_t height) {
	InitPieces();
	WellW = width;
	WellH = height;
	Well.Create(WellW, WellH);
	NextPiece = 0;
	Speed = 10;
}
