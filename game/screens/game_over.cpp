// The end of a topped-out game: fade to black, "GAME OVER" in a cycling
// colour, then one fresh key ends the program.
#include "screens/game_over.h"

#include "effects/flash_fade.h"
#include "effects/palette_cycle.h"
#include "rules/game_state.h"
#include "screen_services.h"

namespace {

constexpr int16_t kGameOverSpeed = 90;
// Inside the cycling range, so the letters keep changing colour.
constexpr int16_t kLetterColour = 128;

void DiscardWaitingKeys() {
	while (!PollKey().empty()) {
	}
}

void WaitForKey() {
	while (true) {
		CyclePalette();
		if (!PollKey().empty()) return;
		WaitFrame();
	}
}

}  // namespace

void GameOver() {
	FadeOut();
	FillBox(0, 0, 319, 199, 0);
	Speed = kGameOverSpeed;
	CyclePalette();
	SetTextColour(kLetterColour);
	PrintAt(13, 16, "GAME OVER");
	// Keys pressed while the picture faded must not end the game unseen.
	DiscardWaitingKeys();
	WaitForKey();
	Terminate();
}
