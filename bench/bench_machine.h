// A headless machine in the graphics mode with fresh game state, for the
// benchmarks: frames take no real time there.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>

#include "i_system.h"
#include "rules/game_state.h"
#include "screen_services.h"

inline void StartBenchMachine(double clock, bool calm = false) {
	MachineConfig config;
	config.headless = true;
	config.startClock = clock;
	config.calm = calm;
	std::string error;
	if (!I_StartMachine(config, &error)) {
		std::fprintf(stderr, "bench machine: %s\n", error.c_str());
		std::abort();
	}
	ResetGameState();
	SetGraphicsMode();
}

// Settled cells in the lower half of the well, with gaps in every row so that
// nothing ever clears.
inline void SettleLowerHalf() {
	for (int x = 0; x < WellW; x++)
		for (int y = WellH / 2; y < WellH; y++)
			if ((x * 5 + y * 3) % 7 != 0) Well(x, y) = static_cast<int16_t>(32 + (x + y * 11) % 64);
}
