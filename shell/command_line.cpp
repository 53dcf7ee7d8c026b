/*
 * Turns the argument list into a CommandLine and completes it from the settings file and the
 * script. ParseCommandLine comes first, then ApplySettings, then ApplyScript, which ends by
 * choosing the clock and frame rate and so needs the rate the settings left in settingsFps. Values
 * given as options are already in place when the later stages run, and those stages fill in around
 * them. Errors return false with a message for the caller to show; warnings are handed back and
 * stop nothing.
 */
#include "shell/command_line.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "i_clock.h"
#include "i_number.h"
#include "i_script.h"
#include "i_settings.h"

namespace {

// Seconds since midnight, below 86400.
bool ReadClock(const std::string& text, double* value, std::string* why) {
	// The upper bound is exclusive: 86399.5 passes, 86400 would already be the next midnight.
	if (I_ReadDecimal(text, value) && *value < kSecondsPerDay) return true;
	*why = "\"" + text + "\" is not seconds since midnight (0 <= S < 86400)";
	return false;
}

bool ReadShot(const std::string& text, ShotRequest* shot, std::string* why) {
	// Splits at the first colon, so the file name may hold others: "12:a:b.png" is frame 12 and
	// "a:b.png".
	const size_t colon = text.find(':');
	if (colon == std::string::npos) {
		*why = "\"" + text + "\" is not FRAME:FILE.png";
		return false;
	}
	// Frames count from 1: the picture of boundary 0 is never shown.
	if (!I_ReadNumber(text.substr(0, colon), 1, kMaxFrame, &shot->frame, why)) {
		*why = "frame " + *why;
		return false;
	}
	shot->path = text.substr(colon + 1);
	// Needs at least one character before the extension, so ".png" alone is refused, as is
	// "x.PNG", the comparison being exact. The length test comes first because size() - 4 would
	// wrap around on a shorter name.
	if (shot->path.size() < 5 || shot->path.compare(shot->path.size() - 4, 4, ".png") != 0) {
		*why = "\"" + shot->path + "\" is not a FILE.png";
		return false;
	}
	return true;
}

// F12 writes here all through the game, so a directory it cannot use is
// refused before anything runs.
bool UsableDirectory(const std::string& dir, std::string* why) {
	// The error_code form keeps a failed lookup from throwing; the messages below are chosen from
	// the status instead.
	std::error_code error;
	const auto status = std::filesystem::status(dir, error);
	if (!std::filesystem::is_directory(status)) {
		*why = std::strerror(std::filesystem::exists(status) ? ENOTDIR : ENOENT);
		return false;
	}
	// Creating a file in a directory takes both write and search permission. errno must be read
	// before another call can change it.
	if (access(dir.c_str(), W_OK | X_OK) != 0) {
		*why = std::strerror(errno);
		return false;
	}
	return true;
}

// Whether an option takes a value, which ParseCommandLine must know before it decides to use up
// the next argument.
enum class Takes { Nothing, Value };

struct Option {
	const char* name;
	Takes takes;
};

// Says which names are accepted and whether a value follows; what they do is in ApplyOption. A new
// option needs both: with an entry here but no branch there it would be accepted and do nothing.
// -h and -V are missing because they are turned into their long names before the lookup.
constexpr Option kOptions[] = {
    {"--headless", Takes::Nothing},  {"--square-pixels", Takes::Nothing}, {"--fullscreen", Takes::Nothing},
    {"--help", Takes::Nothing},      {"--version", Takes::Nothing},       {"--script", Takes::Value},
    {"--record", Takes::Value},      {"--shot-dir", Takes::Value},        {"--clock", Takes::Value},
    {"--fps", Takes::Value},         {"--max-frames", Takes::Value},      {"--scale", Takes::Value},
    {"--shot", Takes::Value},        {"--frame-digests", Takes::Value},   {"--no-auto-pause", Takes::Nothing},
    {"--config", Takes::Value},      {"--no-config", Takes::Nothing},     {"--calm", Takes::Nothing},
    {"--flash-report", Takes::Value},
};

// Matches whole names only, no abbreviations. The pointer leads into the constant table and stays
// valid; null means unknown.
const Option* FindOption(const std::string& name) {
	for (const Option& option : kOptions)
		if (name == option.name) return &option;
	return nullptr;
}

// One option and its value, already split from "--name=value" or taken from
// the next argument.
bool ApplyOption(const std::string& name, const std::string& value, CommandLine* out, std::string* error) {
	MachineConfig& m = out->machine;
	std::string why;
	// Captures why by reference, so it reports what the reader wrote just before the call.
	const auto bad = [&] {
		*error = "bad value for " + name + ": " + why;
		return false;
	};
	// The optional targets are emplaced before this runs, so they hold an empty string even when
	// the name is refused; the false result ends parsing then.
	const auto path = [&](std::string* target) {
		// An empty name would quietly mean the current or the root directory.
		if (value.empty()) {
			*error = "option " + name + " needs a file name, not an empty one";
			return false;
		}
		*target = value;
		return true;
	};
	int64_t number = 0;
	// A repeated option overwrites its earlier value, so the last one wins; --shot is the
	// exception and collects its requests in order.
	if (name == "--headless") m.headless = true;
	else if (name == "--square-pixels") m.video.squarePixels = true;
	else if (name == "--fullscreen") m.video.fullscreen = true;
	else if (name == "--help") out->help = true;
	else if (name == "--no-auto-pause") m.autoPause = false;
	else if (name == "--no-config") out->noConfig = true;
	else if (name == "--config") return path(&out->configPath.emplace());
	else if (name == "--version") out->version = true;
	else if (name == "--script") return path(&out->scriptPath.emplace());
	else if (name == "--record") return path(&m.recordPath.emplace());
	else if (name == "--shot-dir") return path(&m.shotDir);
	else if (name == "--frame-digests") return path(&m.digestPath.emplace());
	else if (name == "--calm") m.calm = true;
	else if (name == "--flash-report") return path(&m.flashReportPath.emplace());
	else if (name == "--clock") {
		if (!ReadClock(value, &out->clock.emplace(), &why)) return bad();
	} else if (name == "--fps") {
		if (!I_ReadNumber(value, kMinFps, kMaxFps, &number, &why)) return bad();
		// The range was checked on the 64-bit number, so narrowing it here keeps the value.
		out->fps = static_cast<int>(number);
	} else if (name == "--max-frames") {
		if (!I_ReadNumber(value, 1, kMaxFrame, &number, &why)) return bad();
		m.maxFrames = number;
	} else if (name == "--scale") {
		if (!I_ReadNumber(value, 1, 100, &number, &why)) return bad();
		m.video.scale = static_cast<int>(number);
	} else if (name == "--shot") {
		ShotRequest shot;
		if (!ReadShot(value, &shot, &why)) return bad();
		m.shots.push_back(shot);
	}
	return true;
}

}  // namespace

// Limits and defaults are written out as text here, so a change to constants such as kDefaultFps
// or kMaxFps has to be repeated by hand.
const char* UsageText() {
	return "Usage: braxomel [options]\n"
	       "A falling-block puzzle on a wrap-around well, in a 320 x 200, 256-colour picture.\n"
	       "\n"
	       "Options (a value may also follow the option after an equals sign):\n"
	       "  --headless           run without a window; frames take no real time\n"
	       "  --script FILE        take the keys from FILE instead of the keyboard\n"
	       "  --record FILE        write the session's keys to FILE (a script that replays it)\n"
	       "  --clock S            clock at start, seconds since midnight (0 <= S < 86400)\n"
	       "  --fps N              frames per second, 1 to 1000 (default 35)\n"
	       "  --shot F:FILE.png    at frame F (from 1), write the picture to FILE.png (repeatable)\n"
	       "  --shot-dir DIR       where F12 saves screenshots (default: current directory)\n"
	       "  --max-frames N       stop after N frames, exit status 3\n"
	       "  --frame-digests FILE write a digest of the picture at every frame to FILE\n"
	       "  --calm               show the calm presentation: no flashing, the game unchanged\n"
	       "  --flash-report FILE  measure the shown pictures for flashing; the report to FILE\n"
	       "  --scale N            window size, N times 320 x 240 (default: the largest that fits)\n"
	       "  --square-pixels      show the picture 16:10 with square pixels instead of 4:3\n"
	       "  --fullscreen         start in fullscreen (Alt+Enter or F11 toggles)\n"
	       "  --no-auto-pause      keep playing when the window loses the focus\n"
	       "  --config FILE        read the settings from FILE (default: ~/.config/braxomel/braxomel.conf)\n"
	       "  --no-config          read no settings file, and write none\n"
	       "  -h, --help           show this help and exit\n"
	       "  -V, --version        show the version and exit\n"
	       "\n"
	       "Keys in play: Left/Right move, Up turns clockwise if the piece would also fit\n"
	       "one row higher, X turns clockwise, Z anticlockwise, Down drops one row, Space\n"
	       "settles the piece, A wobble, S scroll, F flash, Esc quits. Pause pauses,\n"
	       "Alt+Enter or F11 toggles fullscreen, F12 saves a screenshot. A gamepad plays\n"
	       "too (see the manual page).\n"
	       "\n"
	       "Exit status: 0 when the game ends (Esc, game over, window closed, a script's end,\n"
	       "a signal); 1 when it could not do what was asked (a file that cannot be written,\n"
	       "a shot never taken, no display or a lost one); 2 for a bad option or script;\n"
	       "3 when --max-frames stopped it, or a headless run without an end ran an hour.\n";
}

// Expects the arguments without the program's name and reads them left to right. The first error
// ends it, leaving out partly filled. --help and --version only set a flag, so a bad option after
// them still fails.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine* out, std::string* error) {
	for (size_t i = 0; i < args.size(); i++) {
		std::string name = args[i];
		std::optional<std::string> value;
		if (name == "-h") name = "--help";
		if (name == "-V") name = "--version";
		// Cuts at the first equals sign, so the value may contain more: "--shot=3:a=b.png" gives
		// "3:a=b.png". The value is copied before the name is shortened, which would lose it.
		if (name.rfind("--", 0) == 0 && name.find('=') != std::string::npos) {
			value = name.substr(name.find('=') + 1);
			name.resize(name.find('='));
		}
		const Option* option = FindOption(name);
		if (!option) {
			*error = name.empty() || name[0] != '-' ? "unexpected argument '" + name + "'" : "unknown option " + name;
			return false;
		}
		// Tests that a value is present, not that it has text, so "--calm=" is refused too.
		if (option->takes == Takes::Nothing && value) {
			*error = "option " + name + " takes no value";
			return false;
		}
		if (option->takes == Takes::Value && !value) {
			if (i + 1 >= args.size()) {
				*error = "option " + name + " needs a value";
				return false;
			}
			// The next argument is taken whatever it looks like, even with leading dashes, and the
			// index moves past it so that it is not read as an option.
			value = args[++i];
		}
		if (!ApplyOption(name, value.value_or(""), out, error)) return false;
	}
	// Checked after the loop, so the order of the two options does not matter.
	if (out->configPath && out->noConfig) {
		*error = "--config and --no-config contradict each other";
		return false;
	}
	std::string why;
	// Runs once on the final directory, the default included, rather than on each --shot-dir as it
	// is read.
	if (!UsableDirectory(out->machine.shotDir, &why)) {
		*error = "bad value for --shot-dir: " + out->machine.shotDir + ": " + why;
		return false;
	}
	return true;
}

// Call after ParseCommandLine and before ApplyScript. With --no-config it returns before
// settingsPath is set, and everything keeps its value.
void ApplySettings(CommandLine* commandLine, std::vector<std::string>* warnings) {
	if (commandLine->noConfig) return;
	const std::string path = commandLine->configPath ? *commandLine->configPath : I_SettingsPath();
	if (path.empty()) return;  // no home to keep it in
	MachineConfig& m = commandLine->machine;
	// Recorded even when the file does not exist yet.
	m.settingsPath = path;
	// The player's own file may well not exist yet; one named by hand should.
	std::error_code ignored;
	if (commandLine->configPath && !std::filesystem::exists(path, ignored))
		warnings->push_back(path + ": no such settings file; the defaults are used, and it is made when "
		                           "fullscreen is changed");
	const Settings settings = I_ReadSettings(path, warnings);
	// A scale from the command line stays; the file's is used only when none was given.
	if (!m.video.scale) m.video.scale = settings.scale;
	// These options can only switch on what the file may have switched on.
	m.video.fullscreen = m.video.fullscreen || settings.fullscreen.value_or(false);
	m.video.squarePixels = m.video.squarePixels || settings.squarePixels.value_or(false);
	// --no-auto-pause can only switch off what the file may have left on.
	if (m.autoPause && settings.autoPause) m.autoPause = *settings.autoPause;
	// Kept apart from the machine's own rate, because a script's rate, not yet loaded, ranks
	// between the option and this one.
	commandLine->settingsFps = settings.fps;
	// A setting absent from the file leaves the value already there.
	m.padRepeat.delayMs = settings.repeatDelayMs.value_or(m.padRepeat.delayMs);
	m.padRepeat.rate = settings.repeatRate.value_or(m.padRepeat.rate);
}

// For the clock the option beats the script; for the rate the order is option, script, settings
// file, default. With a script at 35 and settings at 50, the run is at 35; --fps 60 makes it 60
// and gives a warning.
void SettleClockAndRate(CommandLine* commandLine, std::string* warning) {
	MachineConfig& m = commandLine->machine;
	// An empty script takes the place of one not loaded, so the choices below need no separate
	// case.
	const Script none;
	const Script& script = m.script ? *m.script : none;
	m.startClock = commandLine->clock ? commandLine->clock : script.clock;
	// A recording's own rate beats the player's everyday one.
	m.fps = commandLine->fps ? *commandLine->fps : script.fps ? *script.fps : commandLine->settingsFps.value_or(kDefaultFps);
	std::string differing;
	// Equal values are no conflict: repeating the script's own clock or rate gives no warning.
	if (commandLine->clock && script.clock && *commandLine->clock != *script.clock) differing = "--clock";
	if (commandLine->fps && script.fps && *commandLine->fps != *script.fps)
		differing += differing.empty() ? "--fps" : " and --fps";
	if (differing.empty()) return;
	// Two names need the plural verb: "--clock and --fps on the command line override", but "--fps
	// on the command line overrides".
	const bool both = differing.find(" and ") != std::string::npos;
	*warning = differing + " on the command line override" + (both ? "" : "s") +
	           " the script's own; this run will not replay " + *commandLine->scriptPath + " as it was made";
}

// Loads the script, if one was named, directly into the machine's configuration, then settles
// clock and rate, which is needed without a script as well. A script that fails to load returns
// before that step.
bool ApplyScript(CommandLine* commandLine, std::string* error, std::string* warning) {
	if (commandLine->scriptPath) {
		const std::string& path = *commandLine->scriptPath;
		std::string message;
		Script& script = commandLine->machine.script.emplace();
		if (!I_LoadScript(path, &script, &message)) {
			// The parser's messages name the line; the file's own name the file.
			*error = message.rfind("line ", 0) == 0 ? path + ": " + message : message;
			return false;
		}
	}
	SettleClockAndRate(commandLine, warning);
	return true;
}
