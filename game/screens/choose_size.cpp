// The well-size selection: a black rectangle of the well's size and place
// on the title picture, stepped round a ring of six sizes with the arrows.
#include "screens/choose_size.h"

#include <string>

#include "rules/game_state.h"
#include "screen_services.h"

namespace {

struct WellSize {
	int16_t w, h;
};

// The ring the arrows step through.
constexpr WellSize kSizes[] = {{16, 24}, {8, 24}, {16, 16}, {24, 24}, {32, 32}, {8, 16}};
constexpr int16_t kHighestIndex = 5;

int16_t StepIndex(int16_t index, const std::string& key) {
	if (key == KeyLeft) {
		index--;
		if (index < 0) index = kHighestIndex;
	}
	if (key == KeyRight) {
		index++;
		if (index > kHighestIndex) index = 0;
	}
	return index;
}

// The saved picture again, then the well's area for the size in black.
void DrawChoice(int16_t index, const Image& ScreenImage) {
	WellW = kSizes[index].w;
	WellH = kSizes[index].h;
	PutImage(0, 0, ScreenImage);
	const int16_t width = kCellPixels * WellW;
	const int16_t height = kCellPixels * WellH;
	// The well's own place in play.
	const int16_t left = kScreenCentreX - width / 2;
	const int16_t top = kScreenCentreY - height / 2;
	FillBox(left, top, left + width - 1, top + height - 1, 0);
}

}  // namespace

void ChooseSize() {
	Image ScreenImage;
	CaptureWholeScreen(ScreenImage);

	int16_t selected = 0;
	int16_t lastDrawn = -1;
	// The key is read before the frame wait, so keys typed before the
	// selection starts are handled from the very first pass; a confirming
	// key leaves before the wait, so Enter costs no idle frame.
	while (true) {
		const std::string key = PollKey();
		selected = StepIndex(selected, key);
		if (selected != lastDrawn) DrawChoice(selected, ScreenImage);
		lastDrawn = selected;
		if (key == KeyEnter || key == KeySpace) break;
		WaitFrame();
	}

	PutImage(0, 0, ScreenImage);
}
