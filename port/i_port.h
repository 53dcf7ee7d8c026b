// What the port does for the player besides running the game: the pause,
// the window's title, F12's screenshots and remembering fullscreen. None of
// it changes the game: no frame passes while paused, and what it draws
// never reaches the game's screen.
#pragma once
#include <optional>
#include <string>

#include "vid_backend.h"

// The settings the port writes back when the player changes them.
inline constexpr const char* kSettingFullscreen = "fullscreen";

struct PortConfig {
	bool autoPause = true;  // losing the focus pauses
	std::string shotDir = ".";
	std::optional<std::string> settingsPath;  // where fullscreen is written back
	std::string newSettingsText;              // how that file starts when it is made
};

void I_ResetPort(const PortConfig& config);
// Takes the port's part of a poll's events: pause, focus, screenshot,
// fullscreen. padPause: a pad's Guide button was pressed, which pauses as
// the Pause key does.
void I_PortEvents(const VideoEvents& events, bool padPause);
bool I_PortPaused();
PortView I_PortView();
// The window's title now: "BRAXOMEL", "(paused)" while paused, and what F12
// saved for two seconds after it.
std::string I_PortTitle(SteadyClock::time_point now);
