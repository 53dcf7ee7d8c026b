// Watching a recording in a window or the page: the keyboard steers the
// viewing, as in a video player, instead of playing. It pauses and steps,
// seeks by seconds or to a tenth of the game, runs slower or faster, and
// hands the game to the player from the frame shown. It never changes the
// game: a frame is only ever reached by playing the game up to it, from the
// start if it lies behind, so every seek lands on the exact picture.
//
// "Frame F" counts as --shot F counts it: the picture shown at boundary F.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "i_keyboard.h"
#include "vid_backend.h"

// The speeds, slowest first: 1/4, 1/2, 1, 2, 4, 8, 16 and as fast as it goes.
constexpr int kViewerSpeeds = 8;
constexpr int kNormalSpeed = 2;
constexpr int kFastestSpeed = kViewerSpeeds - 1;
// How a speed is written (--speed, the bar): "1/4" ... "16", "max".
const char* I_ViewerSpeedName(int speed);
// The speed of a name; false when there is none of that name.
bool I_ViewerSpeedNamed(std::string_view name, int* speed);

// Where watching starts: at a frame, paused or playing, at a speed.
struct ViewerStart {
	std::optional<int64_t> frame;  // unset: the first
	bool paused = false;
	int speed = kNormalSpeed;
	bool operator==(const ViewerStart&) const = default;
};

// Starts watching a recording that ends at endFrame (its end line; unset
// when it has none), played at fps.
void I_StartViewer(const ViewerStart& start, int fps, std::optional<int64_t> endFrame);
void I_StopViewer();
// True while the keys steer the viewing (not once the player took over).
bool I_Viewing();

// What a key asks of the run. A seek to a frame before the one shown
// starts the run again (the port does that); one after it plays on unshown.
enum class ViewerAsk { kNothing, kSeek, kTakeOver };
struct ViewerCommand {
	ViewerAsk ask = ViewerAsk::kNothing;
	int64_t frame = 0;  // kSeek: the frame to show next
};

// Takes a key typed at frame (the Pause key as pause); the bar shows for a
// while after it.
ViewerCommand I_ViewerKey(KeyCode key, int64_t frame, SteadyClock::time_point now);
ViewerCommand I_ViewerPauseKey(SteadyClock::time_point now);
// A seek to an exact frame (the page's position slider), kept within the
// recording as every seek is; the bar shows for a while after it.
ViewerCommand I_ViewerGoTo(int64_t frame, SteadyClock::time_point now);
// The speed chosen by the page's speed control, from 0, kept within
// the speeds; the bar shows for a while after it.
void I_ViewerSetSpeed(int speed, SteadyClock::time_point now);

bool I_ViewerPaused();
// The speed as a multiple of the game's own pace; 0 for as fast as it goes.
double I_ViewerPace();
// The frame being gone to, unshown, while a seek is under way.
std::optional<int64_t> I_ViewerTarget();
// The last frame a seek may reach: the one before the recording's end line,
// or the frame the run ended on once it has; unset when neither is known.
std::optional<int64_t> I_ViewerLastFrame();
void I_ViewerSeek(int64_t frame);
// The seek reached its frame: it is shown, and the viewing goes on as it was.
void I_ViewerArrived();
// The run ended by itself, this frame shown last: the viewer stays there,
// paused, and only a seek back (which starts the run again) does anything.
void I_ViewerEnded(int64_t frame);
// Where watching would start again at the same place, paused or not.
ViewerStart I_ViewerResume(int64_t frame);

// The bar over the bottom of the picture, while paused and for two seconds
// after a key: the position and length, the speed and the state; during a
// long seek its progress. Empty when it does not show.
PortView::Bar I_ViewerBar(int64_t frame, SteadyClock::time_point now, std::optional<double> seeking);

// Where the watching is at frame, for a display's own controls; off when
// nothing is watched.
PortView::Watch I_ViewerWatch(int64_t frame);
