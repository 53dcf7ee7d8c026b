// What the port does for the player besides running the game: the pause,
// the window's title, F12's screenshots and remembering fullscreen. None of
// it changes the game: no frame passes while paused, and what it draws
// never reaches the game's screen.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "i_png.h"
#include "vid_backend.h"

// The settings the port writes back when the player changes them.
inline constexpr const char* kSettingFullscreen = "fullscreen";
inline constexpr const char* kSettingScale = "scale";
inline constexpr const char* kSettingCalm = "calm";

struct PortConfig {
	bool autoPause = true;  // losing the focus pauses
	// Where F12 saves; unset: the player's pictures folder (I_PicturesFolder).
	std::optional<std::string> shotDir;
	std::optional<std::string> settingsPath;  // where fullscreen is written back
	std::string newSettingsText;              // how that file starts when it is made
	PictureSize screenshotSize = PictureSize::k320x200;  // F12's pictures
	bool askCalm = false;  // the first start: offer the calm presentation (I_AskCalm)
};

void I_ResetPort(const PortConfig& config);
// The end of the run: the window's size, when the player changed it, is
// written back for the next start.
void I_FinishPort();
// F12: the picture as the game shows it, never the port's overlay, to a
// new file named by the time of day. A folder that cannot take it never
// stops the game: the player is told why, over the picture and on stderr.
void I_SaveScreenshot();
// The same for a picture a display keeps: the page's last, after its run.
void I_SaveScreenshotOf(const uint8_t* pixels, const DacEntry* palette);
// Takes the port's part of a poll's events: pause, focus, screenshot,
// fullscreen, the window's size. padPause: a pad's Guide button was pressed, which pauses as
// the Pause key does.
void I_PortEvents(const VideoEvents& events, bool padPause);
bool I_PortPaused();
// What the port shows over the picture now: the pause, and for two seconds
// after F12 what it saved or why it could not.
PortView I_PortView(SteadyClock::time_point now);
// The window's title now: "BRAXOMEL", "(paused)" while paused, and what F12
// saved for two seconds after it.
std::string I_PortTitle(SteadyClock::time_point now);

// The first start (the settings file has no calm line): over the title,
// while it computes, a note on the flashing offers the calm presentation.
// Takes the keys of a boundary at frame, seconds of game time into the
// run: C turns calm on (and is no key of the game's); any other key, or the
// title's end, leaves it off; either way the choice is written to the
// settings file and the note goes. True when calm is to go on.
bool I_AskCalm(std::vector<KeyCode>* keys, double seconds);
constexpr const char* kCalmNote = "Flashing and flickering light. Press C for calm presentation.";

// The player's pictures folder, where F12 saves unless told another: the
// desktop's own (XDG_PICTURES_DIR in user-dirs.dirs), else ~/Pictures when
// it is there, else the working directory (by its whole name).
std::string I_PicturesFolder();
