// The program's options and settings, each declared once: its option on the
// command line, its name in the settings file, the form and range of its
// value, its default and its help. The command line and the settings file
// are read through this table; --help and a new settings file's list of
// settings are written from it. Adding an option or a setting is adding an
// entry.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

struct CommandLine;

// Where a value comes from. An option wins over the settings file.
enum class Source { kFile, kOption };

enum class Form {
	kFlag,    // the option alone; in the file, true or false
	kNumber,  // a whole number from low to high
	kPath,    // a file or folder name, never empty
	kText,    // anything else, read by the entry itself
};

// A value as the entry takes it: read already by its form.
struct OptionValue {
	std::string_view text;  // as given
	std::string_view rest;  // a family's setting: its name after the family's start ("left")
	int64_t number = 0;     // kNumber
	bool flag = false;      // kFlag: true or false, the option's own meaning
	Source source = Source::kOption;
};

struct Option {
	const char* name = nullptr;       // "--fps"; null for a setting alone
	char letter = 0;                  // 'h' for -h; 0 for none
	const char* setting = nullptr;    // "fps" in the settings file; null for an option alone
	bool family = false;              // setting is the start of a family's names (key_ for key_left)
	Form form = Form::kFlag;
	const char* value = nullptr;      // the help's word for the value: "N", "FILE"
	int64_t low = 0, high = 0;        // kNumber's range
	bool optionMeans = true;          // kFlag: what the option alone says (false for --no-auto-pause)
	const char* byDefault = nullptr;  // the default as the file writes it; null when none is shown
	const char* help = nullptr;       // what it does, for --help, the settings file and the manual page
	// Names the help ends with, from the table that owns them (the viewer's
	// speeds, the controls), so that the help never falls behind it.
	std::string (*names)() = nullptr;
	// Takes the value; false with why ("\"3x\" is not FRAME:FILE.png").
	bool (*take)(const OptionValue& value, CommandLine* line, std::string* why) = nullptr;
};

std::span<const Option> Options();

// What --help, a new settings file and the manual page say of an entry,
// each in its own layout: its help with its names; the range and the
// default its help ends with (" (1 to 1000, default 35)").
std::string OptionHelp(const Option& option);
std::string OptionBounds(const Option& option, bool withDefault);
// An option as --help and the manual page list it: "-h, --help", and its
// words with its range and default.
std::string OptionName(const Option& option);
std::string OptionText(const Option& option);
// A setting as they list it: "key_ACTION", its value ("true|false", "N"),
// and its words ("as --fps (1 to 1000, default 35)", where an option is its
// other name).
std::string SettingName(const Option& option);
std::string SettingValue(const Option& option);
std::string SettingText(const Option& option);

// Reads text as option's form: the number within its range, the flag's true
// or false (a setting's; an option alone means optionMeans). False with why,
// in words that follow the option's or setting's name.
bool ReadOptionValue(const Option& option, std::string_view text, Source source, OptionValue* value,
                     std::string* why);
