// The port knows nothing of the game.
#include "rules/game_state.h"
