// The display behind the stand-in PC: a window, a browser page, or nothing
// at all (headless), each one table of functions. The program chooses it
// and hands it to the machine; the run loop (port/run) and the watching
// (port/watch) talk to it through the table only, so the machine's run is
// the same whatever shows it.
#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "i_keyboard.h"
#include "i_video.h"
#include "vid_controls.h"

using SteadyClock = std::chrono::steady_clock;

// How the window starts.
struct VideoConfig {
	std::optional<int> scale;  // multiples of the picture's base shape; unset: fit the desktop
	bool squarePixels = false;
	bool fullscreen = false;
	// Pads count while the window has no focus (the game goes on then).
	bool padsWithoutFocus = false;
	// What the keys do: VID_DefaultBindings with the player's changes.
	std::vector<Binding> bindings = VID_DefaultBindings();
	// Called when the display goes away where no exception may pass (the
	// window system's own error handler); it must not return.
	void (*displayLost)(const std::string& reason) = nullptr;
	bool operator==(const VideoConfig&) const = default;
};

// What the port shows over the game's picture.
struct PortView {
	bool paused = false;  // the picture darkened, "PAUSED" over it
	std::string note;     // a line along the bottom ("saved NAME"); empty for none
	// The replay viewer's bar along the bottom: its line of text, and how far
	// through the recording (or a seek) the picture is, 0 to 1.
	struct Bar {
		std::string text;  // empty: no bar
		double position = 0;
		bool operator==(const Bar&) const = default;
	} bar;
	// Where the watching of a recording is, for a display with controls of
	// its own (the page's); nothing is drawn of it.
	struct Watch {
		bool on = false;     // a recording is watched (not before, not once taken over)
		int64_t frame = 0;   // the frame shown, or reached during a seek
		int64_t end = 0;     // the recording's end; 0 when it has none
		int64_t going = 0;   // the frame a seek goes to, unshown; 0 when none goes on
		bool paused = false;
		int speed = 0;       // the viewer's speed, from 0 (the slowest; i_viewer.h)
		bool operator==(const Watch&) const = default;
	} watch;
	// While paused, under "PAUSED": how to go on, and the port's keys there;
	// lines apart by '\n'.
	std::string pauseHint;
	bool operator==(const PortView&) const = default;
};

// What happened since the last poll.
struct VideoEvents {
	std::vector<KeyCode> keys;     // keys for the game, in the order typed
	std::vector<PadEvent> pads;    // gamepad changes, in order
	bool quit = false;             // the window was closed
	bool screenshot = false;       // F12
	bool pause = false;            // the Pause key (the page's Play and Pause): the pause goes on or off
	std::optional<bool> focused;   // the latest focus when it changed; minimised or hidden is unfocused
	std::optional<bool> fullscreen;  // the player switched it, to this
	std::optional<int> windowScale;  // the player sized the window: its size now, in multiples of the base shape
	std::optional<std::string> lost;  // the display went away, and why
	// While watching, the page's controls: go to this frame (its position
	// slider), play at this speed (from 0, the slowest), take the game over
	// from the frame shown.
	std::optional<int64_t> seek;
	std::optional<int> speed;
	bool takeOver = false;
	// The player switched the calm presentation (the page's setting), to this.
	std::optional<bool> calm;
};

struct VideoBackend {
	bool (*open)(const VideoConfig& config, std::string* error);
	void (*close)();
	// Shows the picture with the palette (indexed pixels turned into colour
	// at the last moment), and the port's view over it.
	void (*present)(const uint8_t* pixels, const DacEntry* palette, const PortView& view);
	// Collects what happened since the last call. Port keys (fullscreen
	// toggle, screenshot, pause) are handled here and never appear among the
	// keys.
	void (*pollEvents)(VideoEvents* events);
	// True when the display needs the picture drawn again (exposed, resized).
	bool (*needsRedraw)();
	// Returns at `due`; a display that shows nothing does not wait.
	void (*waitUntil)(SteadyClock::time_point due);
	void (*setTitle)(const std::string& title);
	// How late a frame may fall behind its time and still be made up, by the
	// frames after it following without a wait. A frame later than that
	// starts the schedule again from now: the game slows down. No frame is
	// ever skipped. Never less than one frame's period.
	SteadyClock::duration catchUp;
	// Whether the display has a key of that name, for the settings file's
	// bindings; it may be asked before the display is open. Null: a display
	// with no keys of its own (headless), which takes any name.
	bool (*knowsKey)(const std::string& name);
	// The picture stays shown after the program ends (the page keeps it):
	// a watched run that ends by itself ends there. Where it goes with the
	// program (the window), the viewer stays on the run's last frame.
	bool keepsPicture;
	// Built without exceptions, a run cannot unwind to its start when the
	// viewer goes back: the display starts a fresh program that plays the
	// run unshown to the frame and goes on watching as this one did, paused
	// or not, at the speed as --speed names it; this program then ends. Null
	// where a run starts again in place (the window, headless).
	void (*startAgain)(int64_t frame, bool paused, const char* speed);
};

// No display: frames take no real time. The window (and the page) is
// vid_window.h's.
const VideoBackend& VID_Headless();
