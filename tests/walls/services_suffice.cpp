// What a game file may include builds.
#include "effects/palette_cycle.h"
#include "rules/game_state.h"
#include "screens/title_screen.h"
#include "screen_services.h"

int16_t WallCheck() { return static_cast<int16_t>(Speed + ImageWidth(WellImage)); }
