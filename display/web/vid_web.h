// The page's display as the page reaches it, through the program's
// exports (program/page.cpp): its input, its picture at the browser's
// refresh, and its geometry.
#pragma once
#include <cstdint>
#include <string_view>

#include "i_video.h"
#include "vid_web_keys.h"

// What the page hands the program, all through one door.
struct PageInput {
	enum Kind {
		kKey,         // a key pressed: key
		kTouch,       // a touch key held (on) or let go: control, by its settings name
		kPlayPause,   // watching: play or pause, as the Pause key does
		kSpeed,       // watching: the viewer's speed, value (from 0)
		kTakeOver,    // watching: the game is the player's from the frame shown
		kSeek,        // watching: to the frame value
		kFocus,       // the tab shown (on) or hidden
		kFullscreen,  // the page went fullscreen (on) or left it
		kCalm,        // the calm presentation switched on or off
		kQuit,        // the page ends the run, as closing the window would
	} kind;
	BrowserKey key;
	bool forGame = true;  // kKey: no control of the page's has the keys
	std::string_view control;
	bool on = false;
	double value = 0;
};

// What the page does about a key press: nothing (the browser's own action
// goes on), nothing more (the program took it, and the browser's action
// gives way), or what only the page can do in the press's own handler:
// switch fullscreen, or save the picture where no run takes it any more.
enum class PageAnswer { kNotTaken, kTaken, kFullscreen, kScreenshot };

// Taken at the next frame boundary, while the page is shown paced; a key
// is translated whenever it comes, for its answer (vid_web_input.cpp).
PageAnswer VID_WebInput(const PageInput& input);
// The picture of the last boundary, composed: 320 x 200 RGBA.
const uint32_t* VID_WebCompose();
// The game's own picture of the last boundary shown (not the calm
// presentation's), which stays when the run has ended.
void VID_WebGamePicture(const uint8_t** pixels, const DacEntry** palette);
// Where the picture goes in a stage of width x height device pixels, and
// the whole factors of its blow-up (the browser does the last stretch).
// out: the picture's x, y, w and h, then the width and height of the
// blown-up picture the canvas holds. False when the stage has no area.
bool VID_WebFit(int width, int height, bool squarePixels, int* out);
