/*
 * Holds the one table that says what each command-line option and settings-file line is called,
 * what text it takes, how it is described and where its value goes. ReadOptionValue turns the text
 * into an OptionValue, checking flags and numbers against the entry, and the entry's take then
 * stores it in the CommandLine or refuses it with a message. The takes that store a number do no
 * range check of their own, so ReadOptionValue has to come first. The text functions at the end
 * word names, ranges and defaults from the same entries, which keeps the help and the manual page
 * in step with what is read.
 */
#include "options.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "command_line.h"
#include "i_bindings.h"
#include "i_clock.h"
#include "i_export.h"
#include "i_link.h"
#include "i_number.h"
#include "i_port.h"
#include "i_script.h"
#include "i_text.h"
#include "i_viewer.h"

namespace {

// Seconds since midnight, below 86400.
bool ReadClock(std::string_view text, double* value, std::string* why) {
	// The comparison runs only once the read has succeeded. The end of the range is open: 86399
	// passes and 86400 is refused.
	if (I_ReadDecimal(text, value) && *value < kSecondsPerDay) return true;
	*why = I_Quoted(text) + " is not seconds since midnight (0 <= S < 86400)";
	return false;
}

bool ReadShot(std::string_view text, ShotRequest* shot, std::string* why) {
	// The first colon splits, so the file's name may hold more of them: "12:a:b.png" is frame 12
	// and the path "a:b.png".
	const size_t colon = text.find(':');
	if (colon == std::string_view::npos) {
		*why = I_Quoted(text) + " is not FRAME:FILE.png";
		return false;
	}
	// Frames count from 1: the picture of boundary 0 is never shown.
	if (!I_ReadNumber(text.substr(0, colon), 1, kMaxFrame, &shot->frame, why)) {
		*why = "frame " + *why;
		return false;
	}
	shot->path = text.substr(colon + 1);
	// The length is tested first because size() - 4 would wrap around on a shorter path. Five is
	// the shortest that leaves a name before the ending: "a.png" passes, ".png" alone does not.
	// The ending is compared by case, so "a.PNG" is refused.
	if (shot->path.size() < 5 || shot->path.compare(shot->path.size() - 4, 4, ".png") != 0) {
		*why = I_Quoted(shot->path) + " is not a FILE.png";
		return false;
	}
	return true;
}

// F12 writes here all through the game, so a folder it cannot use is
// refused before anything runs.
bool UsableDirectory(const std::string& dir, std::string* why) {
	// With an error_code the call reports failure through the status instead of throwing. The code
	// itself is not read: the kind of file found picks the message, ENOENT for nothing there and
	// ENOTDIR for something that is not a folder. A symbolic link is followed, so a link to a
	// folder will do.
	std::error_code error;
	const auto status = std::filesystem::status(dir, error);
	if (!std::filesystem::is_directory(status)) {
		*why = dir + ": " + std::strerror(std::filesystem::exists(status) ? ENOTDIR : ENOENT);
		return false;
	}
	// Making a file in a folder takes both write and search permission; either one alone is not
	// enough.
	if (access(dir.c_str(), W_OK | X_OK) != 0) {
		*why = dir + ": " + std::strerror(errno);
		return false;
	}
	return true;
}

// Stores an option's value where it goes: most entries' whole take.
template <class Field, class Value>
bool Set(Field* field, Value&& value) {
	*field = std::forward<Value>(value);
	// Storing cannot be refused, so the constant result lets a take be a single return statement.
	return true;
}

// "a, b or c": the count names that name(0) to name(count - 1) give.
template <class Name>
std::string OneOf(int count, Name name) {
	std::string names;
	// The separator goes before each name and depends on its place. With a count of 3, i = 0 adds
	// none, i = 1 adds a comma since 2 < 3, and i = 2 adds " or ". Two names give "a or b", and a
	// count of 0 an empty string.
	for (int i = 0; i < count; i++) names += std::string(i == 0 ? "" : i + 1 < count ? ", " : " or ") + name(i);
	return names;
}

// The speeds --speed takes, as it names them: "1/4, 1/2, ... or max".
std::string SpeedNames() { return OneOf(kViewerSpeeds, I_ViewerSpeedName); }

// Needs the controls to be numbered from 0 to kControls - 1 without gaps, as OneOf counts in plain
// ints that are cast back.
std::string ControlNames() {
	return OneOf(kControls, [](int control) { return VID_ControlName(static_cast<Control>(control)); });
}

// The watching's start, given.
ViewerStart& Watching(CommandLine* line) {
	// Set by the mere use of an option, whatever its value, so that a run given --seek 1 can be
	// told from one where nothing was said about watching.
	line->viewerGiven = true;
	return line->viewerStart;
}

// Whichever export option comes first makes the request and the later ones add to it, so --from 10
// --export a.gif and the reverse order end the same. A request can therefore exist without a path,
// when --export itself was not given; its presence alone does not prove there is a file to write.
ExportRequest& Exporting(CommandLine* line) {
	if (!line->exportRequest) line->exportRequest.emplace();
	return *line->exportRequest;
}

using V = const OptionValue&;
using L = CommandLine*;
using W = std::string*;

// An entry without .name is a setting only, and one without .setting an option only. Within this
// table .byDefault is just words to print: changing it does not change the value a run starts
// with, which has to be changed along with it. The order counts too, since the manual page lists
// entries as they stand here and some help continues the entry before, as repeat_rate's "and then
// repeats" does.
const Option kOptions[] = {
    {.name = "--headless",
     .form = Form::kFlag,
     .help = "run without a window; frames take no real time",
     .take = [](V, L line, W) { return line->machine.headless = true; }},
    {.name = "--script",
     .form = Form::kPath,
     .value = "FILE",
     .help = "take the keys from FILE instead of the keyboard; a value that holds #r= is a link, whose "
             "recording is played",
     .take = [](V v, L line, W) { return Set(&line->scriptPath, std::string(v.text)); }},
    {.name = "--record",
     .form = Form::kPath,
     .value = "FILE",
     .help = "write the session's keys to FILE (a script that replays it)",
     .take = [](V v, L line, W) { return Set(&line->recordPath, std::string(v.text)); }},
    {.name = "--link",
     .form = Form::kPath,
     .value = "FILE",
     .help = "print the link that plays the recording FILE, and exit",
     .take = [](V v, L line, W) { return Set(&line->linkPath, std::string(v.text)); }},
    // A link's recording plays wherever the link is opened; the page's
    // address only says which page opens it in a browser.
    {.name = "--link-base",
     .setting = "link_base",
     .form = Form::kText,
     .value = "URL",
     .byDefault = kDefaultLinkBase,
     .help = "the page's address that --link's links start with",
     .take = [](V v, L line, W why) {
	     // Checked before it is stored, so a refused address leaves the earlier link base in
	     // place.
	     if (!I_CheckLinkBase(v.text, why)) return false;
	     line->linkBase = std::string(v.text);
	     return true;
     }},
    {.name = "--clock",
     .form = Form::kText,
     .value = "S",
     .help = "clock at start, seconds since midnight (0 <= S < 86400)",
     .take = [](V v, L line, W why) { return ReadClock(v.text, &line->clock.emplace(), why); }},
    {.name = "--fps",
     .setting = "fps",
     .form = Form::kNumber,
     .value = "N",
     .low = kMinFps,
     .high = kMaxFps,
     .byDefault = "35",
     .help = "frames per second; a script's own rate wins over the settings file's",
     .take = [](V v, L line, W) {
	     // The two sources are kept apart because a script's rate ranks between them. With fps =
	     // 60 in the file and 50 in the script the run plays at 50, while --fps 60 would win over
	     // the script. One shared field could not tell these cases apart.
	     return Set(&(v.source == Source::kOption ? line->fps : line->settingsFps), static_cast<int>(v.number));
     }},
    {.name = "--shot",
     .form = Form::kText,
     .value = "F:FILE.png",
     .help = "at frame F (from 1), write the picture to FILE.png (repeatable)",
     .take = [](V v, L line, W why) {
	     // Built aside and appended only when whole, so a refused value adds no half-read shot to
	     // the list.
	     ShotRequest shot;
	     if (!ReadShot(v.text, &shot, why)) return false;
	     line->shots.push_back(shot);
	     return true;
     }},
    // Only a folder given on the command line is checked at the start: a
    // setting never stops the game, and F12 says why it cannot save.
    {.name = "--shot-dir",
     .setting = "shot_dir",
     .form = Form::kPath,
     .value = "DIR",
     .help = "where F12 saves screenshots (default: the pictures folder, XDG_PICTURES_DIR or ~/Pictures, "
             "else the current one); the option's must exist and be writable",
     .take = [](V v, L line, W why) {
	     const char* home = std::getenv("HOME");
	     // A line of the settings file passes through no shell, so "~/" is replaced here. With
	     // HOME as /home/me, "~/shots" becomes /home/me/shots: substr(1) drops the tilde and keeps
	     // the slash. A bare "~", a "~name/" or an unset HOME leaves the text as it was.
	     line->machine.shotDir = v.text.substr(0, 2) == "~/" && home ? home + std::string(v.text.substr(1))
	                                                                 : std::string(v.text);
	     // The check follows the storing because it must see the path with "~/" already replaced.
	     return v.source == Source::kFile || UsableDirectory(*line->machine.shotDir, why);
     }},
    // The large picture is the one the window shows at scale 5, in square
    // pixels; --shot's stay the game's own 320 x 200, so that scripted runs
    // compare the game's own pixels.
    {.setting = "screenshot_size",
     .form = Form::kText,
     .value = "320x200|1600x1200",
     .byDefault = "320x200",
     .help = "F12's pictures: the game's 320 x 200, or each pixel a block of 5 x 6 (4:3, square pixels)",
     .take = [](V v, L line, W why) {
	     if (v.text != "320x200" && v.text != "1600x1200") {
		     *why = I_Quoted(v.text) + " is not 320x200 or 1600x1200";
		     return false;
	     }
	     // Only two texts get past the test above, so whatever is not 320x200 is the large size:
	     // 320 x 5 by 200 x 6 is 1600x1200. A third size would need both the test and this choice
	     // changed.
	     line->machine.screenshotSize = v.text == "320x200" ? PictureSize::k320x200 : PictureSize::k1600x1200;
	     return true;
     }},
    {.name = "--max-frames",
     .form = Form::kNumber,
     .value = "N",
     .low = 1,
     .high = kMaxFrame,
     .help = "stop after N frames, exit status 3",
     .take = [](V v, L line, W) { return Set(&line->machine.maxFrames, v.number); }},
    {.name = "--frame-digests",
     .form = Form::kPath,
     .value = "FILE",
     .help = "write a digest of the picture at every frame to FILE, a line a frame, to compare runs",
     .take = [](V v, L line, W) { return Set(&line->digestPath, std::string(v.text)); }},
    {.name = "--seek",
     .form = Form::kNumber,
     .value = "F",
     .low = 1,
     .high = kMaxFrame,
     .help = "watching a --script in a window: start at frame F",
     .take = [](V v, L line, W) { return Set(&Watching(line).frame, v.number); }},
    {.name = "--paused",
     .form = Form::kFlag,
     .help = "watching a --script in a window: start paused",
     .take = [](V, L line, W) { return Set(&Watching(line).paused, true); }},
    {.name = "--speed",
     .form = Form::kText,
     .value = "X",
     .help = "watching a --script in a window: its speed (max is as fast as it goes), ",
     .names = SpeedNames,
     .take = [](V v, L line, W why) {
	     if (I_ViewerSpeedNamed(v.text, &Watching(line).speed)) return true;
	     *why = I_Quoted(v.text) + " is not " + SpeedNames();
	     return false;
     }},
    {.name = "--calm",
     .setting = kSettingCalm,
     .form = Form::kFlag,
     .byDefault = "false",
     .help = "show the calm presentation: its flashing under the safe limit at any rate, the game "
             "unchanged (also in an export)",
     .take = [](V v, L line, W) {
	     line->machine.calm = v.flag;
	     // Tells a chosen false from the default one: calm = false in the settings file leaves
	     // calm off, yet counts as a choice.
	     line->calmChosen = true;
	     return true;
     }},
    {.name = "--flash-report",
     .form = Form::kPath,
     .value = "FILE",
     .help = "measure the pictures shown for flashing (WCAG 2.3.1) and write the report to FILE",
     .take = [](V v, L line, W) { return Set(&line->flashReportPath, std::string(v.text)); }},
    {.name = "--export",
     .form = Form::kPath,
     .value = "FILE",
     .help = "play the script headless into a video: .avi or .mkv (lossless), .mp4, .webm or .gif",
     .take = [](V v, L line, W) {
	     // Only --export itself turns the window off; --from, --to and the others just fill in the
	     // request.
	     line->machine.headless = true;
	     Exporting(line).path = v.text;
	     return true;
     }},
    {.name = "--export-quality",
     .form = Form::kText,
     .value = "Q",
     .help = "an .mp4's or a .webm's quality: share (960x720, 30 s within 8 MB) or high (1600x1200, near "
             "lossless); default share",
     .take = [](V v, L line, W why) {
	     if (I_ExportQualityNamed(v.text, &Exporting(line).quality)) return true;
	     *why = I_Quoted(v.text) + " is not share or high";
	     return false;
     }},
    {.name = "--export-size",
     .form = Form::kText,
     .value = "WxH",
     .help = "its size (by default the quality's; the archive 320x200; a GIF 320x200, 640x400 or 960x600)",
     .take = [](V v, L line, W why) {
	     // The size is not held against the kind of file here, since --export may still follow on
	     // the command line.
	     ExportRequest& request = Exporting(line);
	     return I_ReadExportSize(std::string(v.text), &request.width, &request.height, why);
     }},
    {.name = "--from",
     .form = Form::kNumber,
     .value = "F",
     .low = 1,
     .high = kMaxFrame,
     .help = "export from frame F (frames count from 1)",
     .take = [](V v, L line, W) { return Set(&Exporting(line).from, v.number); }},
    {.name = "--to",
     .form = Form::kNumber,
     .value = "G",
     .low = 1,
     .high = kMaxFrame,
     .help = "export up to frame G, where the run ends",
     .take = [](V v, L line, W) { return Set(&Exporting(line).to, v.number); }},
    {.name = "--last",
     .form = Form::kNumber,
     .value = "S",
     .low = 1,
     .high = kMaxFrame,
     .help = "export the last S seconds of the run, up to --to if given (the whole run when shorter)",
     .take = [](V v, L line, W) { return Set(&Exporting(line).last, v.number); }},
    {.name = "--export-half-rate",
     .form = Form::kFlag,
     .help = "a GIF of every second frame, each shown for both: a quarter to a third smaller",
     .take = [](V, L line, W) { return Set(&Exporting(line).halfRate, true); }},
    // A scale of 100 is past any screen, so nothing larger needs reading.
    {.name = "--scale",
     .setting = kSettingScale,
     .form = Form::kNumber,
     .value = "N",
     .low = 1,
     .high = 100,
     .help = "window size, N times 320 x 240; by default, and in place of one too large, the largest "
             "that fits",
     .take = [](V v, L line, W) { return Set(&line->machine.video.scale, static_cast<int>(v.number)); }},
    {.name = "--square-pixels",
     .setting = "square_pixels",
     .form = Form::kFlag,
     .byDefault = "false",
     .help = "show the picture 16:10 with square pixels instead of 4:3",
     .take = [](V v, L line, W) { return Set(&line->machine.video.squarePixels, v.flag); }},
    {.name = "--fullscreen",
     .setting = kSettingFullscreen,
     .form = Form::kFlag,
     .byDefault = "false",
     .help = "start in fullscreen (Alt+Enter or F11 toggles; the settings file remembers it)",
     .take = [](V v, L line, W) { return Set(&line->machine.video.fullscreen, v.flag); }},
    {.name = "--no-auto-pause",
     .setting = "auto_pause",
     .form = Form::kFlag,
     .optionMeans = false,
     .byDefault = "true",
     .help = "keep playing when the window loses the focus",
     .take = [](V v, L line, W) { return Set(&line->machine.autoPause, v.flag); }},
    {.setting = "repeat_delay_ms",
     .form = Form::kNumber,
     .value = "MS",
     .low = 100,
     .high = 2000,
     .byDefault = "500",
     .help = "a held direction of a pad (or of the page's touch keys) repeats after this many milliseconds",
     .take = [](V v, L line, W) {
	     // The cast to int loses nothing, as the entry's own bounds hold the number between 100
	     // and 2000.
	     return Set(&line->machine.padRepeat.delayMs, static_cast<int>(v.number));
     }},
    {.setting = "repeat_rate",
     .form = Form::kNumber,
     .value = "N",
     .low = 1,
     .high = 50,
     .byDefault = "10",
     .help = "and then repeats this many times a second",
     .take = [](V v, L line, W) { return Set(&line->machine.padRepeat.rate, static_cast<int>(v.number)); }},
    // Each control its line: key_left = J, pad:dpleft. Recordings hold the
    // game's keys the bindings give, so no replay depends on them.
    {.setting = "key_",
     .family = true,
     .form = Form::kText,
     .value = "NAME[, NAME...]",
     .help = "the keys (by SDL's names) and pad buttons (pad:NAME) of a control, ACTION being ",
     .names = ControlNames,
     .take = [](V v, L line, W why) {
	     // For key_left, v.rest is "left", the part of the name after the family's prefix, and
	     // v.text is the list of keys. knowsKey has to be set before the settings are read, or key
	     // names go unchecked against the display.
	     return I_ReadBinding(&line->keys, v.rest, v.text, line->knowsKey, why);
     }},
    {.name = "--config",
     .form = Form::kPath,
     .value = "FILE",
     .help = "read the settings from FILE (default: ~/.config/braxomel/braxomel.conf)",
     .take = [](V v, L line, W) { return Set(&line->configPath, std::string(v.text)); }},
    {.name = "--no-config",
     .form = Form::kFlag,
     .help = "read no settings file, and write none",
     .take = [](V, L line, W) { return line->noConfig = true; }},
    {.name = "--help",
     .letter = 'h',
     .form = Form::kFlag,
     .help = "show this help and exit",
     .take = [](V, L line, W) { return line->help = true; }},
    {.name = "--version",
     .letter = 'V',
     .form = Form::kFlag,
     .help = "show the version and exit",
     .take = [](V, L line, W) { return line->version = true; }},
};

}  // namespace

// A view of the one table, not a copy: CommandLine's given set holds the addresses of entries, so
// an entry has to be referred to in place to be found there again.
std::span<const Option> Options() { return kOptions; }

// The list of names is made when the text is wanted and joined directly to the help, which is why
// such a help ends in a space.
std::string OptionHelp(const Option& option) { return option.help + (option.names ? option.names() : ""); }

std::string OptionBounds(const Option& option, bool withDefault) {
	std::string bounds;
	// A high limit of a million or more is left out, and the low one with it, so such an entry
	// must state its lower limit in its own help, as "(from 1)" does.
	if (option.form == Form::kNumber && option.high < 1000000)
		bounds = std::to_string(option.low) + " to " + std::to_string(option.high);
	if (withDefault && option.byDefault)
		bounds += (bounds.empty() ? "default " : ", default ") + std::string(option.byDefault);
	// The leading space lets callers append the result as it is: scale gives " (1 to 100)",
	// repeat_delay_ms with its default " (100 to 2000, default 500)", and an entry with neither
	// gives nothing at all.
	return bounds.empty() ? "" : " (" + bounds + ")";
}

std::string OptionName(const Option& option) {
	// Gives "-h, --help" or just "--scale". The entry must have a name, so callers skip those that
	// are settings only.
	return option.letter ? std::string{'-', option.letter, ',', ' '} + option.name : option.name;
}

std::string OptionText(const Option& option) {
	// A flag's default is left out, because it is worded for the setting: "default true" belongs
	// to auto_pause and would mislead beside --no-auto-pause.
	return OptionHelp(option) + OptionBounds(option, option.form != Form::kFlag);
}

// key_ is shown as key_ACTION, the word that its help goes on to explain.
std::string SettingName(const Option& option) { return std::string(option.setting) + (option.family ? "ACTION" : ""); }

// A flag has no word of its own for its value in the table; any other setting must have .value,
// since a string cannot be made from null.
std::string SettingValue(const Option& option) { return option.form == Form::kFlag ? "true|false" : option.value; }

std::string SettingText(const Option& option) {
	// A setting that is also an option points to it instead of repeating its help: "as --calm
	// (default false)". Where the option switches the setting off, the text says so: "false is
	// --no-auto-pause (default true)".
	const std::string words =
	    !option.name ? OptionHelp(option)
	                 : (option.form == Form::kFlag && !option.optionMeans ? "false is " : "as ") + std::string(option.name);
	return words + OptionBounds(option, true);
}

// The value keeps a view of the text, so the text must outlive the take, and takes that store it
// make their own string. The rest of a family's name is left empty here, for the caller to fill
// in.
bool ReadOptionValue(const Option& option, std::string_view text, Source source, OptionValue* value,
                     std::string* why) {
	*value = OptionValue{text, {}, 0, option.optionMeans, source};
	switch (option.form) {
	case Form::kFlag:
		// An option that is a flag carries no text: its presence means optionMeans, already stored
		// above, which is false for --no-auto-pause.
		if (source == Source::kOption) return true;
		// Just these two words count, so "True", "yes" or "1" is reported rather than quietly read
		// as false.
		if (text != "true" && text != "false") {
			*why = I_Quoted(text) + " is not true or false";
			return false;
		}
		// The file's word is the setting's own value and optionMeans plays no part, so auto_pause
		// = false and --no-auto-pause both arrive at the take as false.
		value->flag = text == "true";
		return true;
	case Form::kNumber: return I_ReadNumber(text, option.low, option.high, &value->number, why);
	case Form::kPath:
	// Any text passes at this point; what it may say is for the entry's take to judge.
	case Form::kText: return true;
	}
	// Every case above returns, so this is reached only if form holds none of the listed values.
	return true;
}
