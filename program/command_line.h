// The program's options.
#pragma once
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "i_bindings.h"
#include "i_export.h"
#include "i_link.h"
#include "i_shots.h"
#include "i_system.h"

struct Option;

struct CommandLine {
	MachineConfig machine;
	// What the run is to hand its frames to: the program makes their sinks.
	std::optional<std::string> recordPath;
	std::optional<std::string> digestPath;
	std::vector<ShotRequest> shots;
	std::optional<ExportRequest> exportRequest;
	std::optional<std::string> flashReportPath;
	// What the options said about the clock and the rate, before the
	// script's own lines and the settings file are weighed against them.
	std::optional<double> clock;
	std::optional<int> fps;
	std::optional<std::string> scriptPath;  // a file, or a link
	std::optional<std::string> linkPath;    // --link: the recording to print a link for
	std::string linkBase = kDefaultLinkBase;
	std::optional<std::string> configPath;  // --config
	bool noConfig = false;                  // --no-config
	std::optional<int> settingsFps;         // the settings file's rate
	bool help = false;
	bool version = false;
	std::set<const Option*> given;  // on the command line: the file does not override them
	ViewerStart viewerStart;        // --seek, --paused, --speed
	KeyBindings keys;               // the settings file's key_ lines
	// Whether the display has a key of that name (the window's knowsKey);
	// unset, every name is taken for one.
	bool (*knowsKey)(const std::string& name) = nullptr;
	bool calmChosen = false;        // --calm, or the settings file's calm line
	bool viewerGiven = false;
};

// Reads the options (without the program name). On a bad option returns
// false with a message that names it; so too when two of the files the run
// uses by name are one (the settings file, --script, --record,
// --frame-digests, each --shot, --export, --flash-report), which only one
// job may have.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine* out, std::string* error);

// Loads the script named on the command line and settles the clock and the
// rate. False with "FILE: ..." on a bad script. warning is set when an
// option overrides a value the script gives, so the run will not replay it
// as it was made.
bool ApplyScript(CommandLine* commandLine, std::string* error, std::string* warning);

// Reads the settings file (--config's, or the player's own unless
// --no-config) under the options: an option wins over the file. Each bad
// line of the file adds a warning; a setting never stops the game.
void ApplySettings(CommandLine* commandLine, std::vector<std::string>* warnings);
// One line of the settings file, through the table: false with why
// ("fps \"fast\" is not a whole number", "unknown setting \"colour\"").
bool TakeSetting(CommandLine* commandLine, std::string_view key, std::string_view text, std::string* why);

// The clock and the rate of a run: an option wins over the script's own
// line, which wins over the settings file's rate and then the default (the
// time of day; 35 frames a second).
void SettleClockAndRate(CommandLine* commandLine, std::string* warning);

// The link --link prints: the link base and the recording, which must be a
// script and no larger than a link may inflate to. False with a message.
bool MakeLink(const CommandLine& commandLine, std::string* link, std::string* error);

// --help's text, from the table of options.
std::string UsageText();
// A settings file as the program makes it: every setting, as a comment with
// its default and its range, for the player to find and change.
std::string NewSettingsText();
