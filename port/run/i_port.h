// What the port does for the player besides running the game: the pause,
// the window's title, F12's screenshots and remembering fullscreen. None of
// it changes the game: no frame passes while paused, and what it draws
// never reaches the game's screen.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "i_keyboard.h"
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
	std::vector<Binding> bindings = VID_DefaultBindings();  // the pause overlay names their Pause keys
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
// While paused the keys are the port's, never the game's: C switches the
// calm presentation (on when calm is off), and the choice is written to the
// settings file. The calm to switch to, when a key asked for it.
std::optional<bool> I_PausedKeys(const std::vector<KeyCode>& keys, bool calm);
// What the port shows over the picture now: the pause with how to go on and
// the calm switch (calm: whether it is on), and for two seconds after F12
// what it saved or why it could not.
PortView I_PortView(SteadyClock::time_point now, bool calm);
// The window's title now: "BRAXOMEL", "(paused)" while paused, and what F12
// saved for two seconds after it.
std::string I_PortTitle(SteadyClock::time_point now);

// The first start (the settings file has no calm line, and the run is the
// player's own): a note on the flashing offers the calm presentation, and
// stays until the player answers it, across the title and the size
// selection. Takes the keys of a boundary: C turns calm on, N leaves it off,
// and either is written to the settings file and is no key of the game's;
// the other keys are the game's, as always. True when calm is to go on.
bool I_AskCalm(std::vector<KeyCode>* keys);
constexpr const char* kCalmNote = "Flashing and flickering light. Press C for calm presentation, N to keep it.";

// The player's pictures folder, where F12 saves unless told another: the
// desktop's own (XDG_PICTURES_DIR in user-dirs.dirs), else ~/Pictures when
// it is there, else the working directory (by its whole name).
std::string I_PicturesFolder();
