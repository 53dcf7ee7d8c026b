// Watching a recording as it runs: the display's keys (and the page's
// slider) steer the viewer (i_viewer.h). A seek ahead plays on unshown and,
// after a moment, shows its progress over the picture it left; one back
// starts the run again from its first frame; T hands the game to the
// player. The run loop calls in at each frame boundary, and lends the
// watching what it needs of the run.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "i_keyboard.h"
#include "i_video.h"
#include "i_viewer.h"
#include "vid_backend.h"

// What the run loop lends the watching.
struct WatchedRun {
	// Shows the frame as it stands, with the viewer's bar, when anything of
	// it changed; *pixels and *palette: the picture shown then.
	void (*show)(const uint8_t** pixels, const DacEntry** palette);
	// Shows a picture that is not the frame's (the one a seek left), with the
	// port's view and this bar over it.
	void (*present)(const uint8_t* pixels, const DacEntry* palette, const PortView::Bar& bar);
	// One poll of the display, after a moment's sleep when wait: its end and
	// the calm switch taken. False once the run is to end (the window was
	// closed, a signal came).
	bool (*poll)(VideoEvents* events, bool wait);
	// What the watching leaves of a poll goes to the run: the port's own
	// events, the pads, and the player's keys once the game is theirs.
	void (*pass)(const VideoEvents& events);
	// The game is the player's from this frame: the script's keys stop here.
	void (*takeOver)();
	// The run again from its first frame, going to start's frame unshown.
	// It does not return.
	void (*startAgain)(const ViewerStart& start);
};

// Watching begins (start set) or not, at the machine's start, for a run
// whose recording ends at endFrame (unset: it has no end line), at fps
// frames a second. (A run begun again starts the viewer again alone: what
// the seek back waits for, F12 or a take over, still waits.)
void I_BeginWatching(const WatchedRun& run, const std::optional<ViewerStart>& start, int fps,
                     std::optional<int64_t> endFrame);

// What the watching makes of a frame boundary, before anything is shown.
enum class WatchStep {
	kShow,    // shown as usual (also when nothing is watched)
	kPass,    // on the way to a seek's frame: neither shown nor waited for
	kArrive,  // the seek's frame: shown at once
};
WatchStep I_WatchFrame();

// A poll's events while watching: its keys steer the viewing, and so do
// the Pause key and the page's slider. F12 pressed with a seek waits for the
// seek's frame. Keys typed after a take over in the same poll are the
// player's: they are left in keys.
void I_WatchSteer(VideoEvents* events, std::vector<KeyCode>* keys);

// Paused while watching (and no seek under way): no frame passes, and the
// keys steer, until the viewer plays or seeks, or the run is to end.
void I_WatchWhilePaused();

// The run ended by itself while watched, the frame last shown on the
// display: the viewer stays there, paused, until the player goes back (the
// run starts again) or the run is to end. A seek that was going further
// says that its frame is past the recording's last.
void I_WatchTheEnd();
