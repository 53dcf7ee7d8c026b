#include "command_line.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "i_clock.h"
#include "i_export.h"
#include "i_link.h"
#include "i_script.h"
#include "i_settings.h"
#include "i_text.h"
#include "options.h"

namespace {

const Option* FindOption(std::string_view name) {
	for (const Option& option : Options())
		if (option.name && (name == option.name || (option.letter && name == std::string{'-', option.letter})))
			return &option;
	return nullptr;
}

const Option* FindSetting(std::string_view key) {
	for (const Option& option : Options())
		if (option.setting && key == option.setting) return &option;
	return nullptr;
}

// One option and its value, already split from "--name=value" or taken from
// the next argument.
bool ApplyOption(const Option& option, const std::string& text, CommandLine* out, std::string* error) {
	// An empty name would quietly mean the current or the root directory.
	if (option.form == Form::kPath && text.empty()) {
		*error = std::string("option ") + option.name + " needs a file name, not an empty one";
		return false;
	}
	OptionValue value;
	std::string why;
	if (!ReadOptionValue(option, text, Source::kOption, &value, &why) || !option.take(value, out, &why)) {
		*error = std::string("bad value for ") + option.name + ": " + why;
		return false;
	}
	out->given.insert(&option);
	return true;
}

// Text in a column after a name, wrapped to the terminal's usual 80
// columns: the first line starts with first, the others with next (both as
// wide as the column; a longer first stands on a line of its own).
std::string Wrapped(const std::string& first, const std::string& next, const std::string& text) {
	constexpr size_t kWidth = 79;
	std::string out = first.size() <= next.size() ? first + std::string(next.size() - first.size(), ' ')
	                                              : first + "\n" + next;
	size_t column = next.size();
	for (size_t at = 0; at < text.size();) {
		size_t end = text.find(' ', at);
		if (end == std::string::npos) end = text.size();
		const size_t length = end - at;
		if (column > next.size() && column + 1 + length > kWidth) {
			out += "\n" + next;
			column = next.size();
		} else if (column > next.size()) {
			out += ' ';
			column++;
		}
		out.append(text, at, length);
		column += length;
		at = end + 1;
	}
	return out + "\n";
}

std::string HelpLine(const std::string& name, const std::string& text) {
	return Wrapped("  " + name, std::string(24, ' '), text);
}

// The range and the default a value's help ends with.
std::string Bounds(const Option& option, bool withDefault) {
	std::string bounds;
	if (option.form == Form::kNumber && option.high < 1000000)
		bounds = std::to_string(option.low) + " to " + std::to_string(option.high);
	if (withDefault && option.byDefault)
		bounds += (bounds.empty() ? "default " : ", default ") + std::string(option.byDefault);
	return bounds.empty() ? "" : " (" + bounds + ")";
}

// The export's options, once all are read: a known format, a size it can
// take, a range that runs forward, and a script to play.
bool SettleExport(CommandLine* out, std::string* error) {
	if (!out->machine.exportRequest) return true;
	ExportRequest& request = *out->machine.exportRequest;
	std::string why;
	if (request.path.empty()) *error = "--export-size, --from and --to need --export";
	else if (!I_ExportFormatOf(request.path, &request.format))
		*error = "bad value for --export: " + I_Quoted(request.path) + " does not end in .avi, .mkv, .mp4, .webm or .gif";
	else if (!out->scriptPath) *error = "--export needs --script: the run it exports";
	else if (request.to && *request.to < request.from) *error = "--to comes before --from";
	else if (request.width && !I_CheckExportSize(request.format, request.width, request.height, &why))
		*error = "bad value for --export-size: " + why;
	else {
		if (!request.width) I_DefaultExportSize(request.format, &request.width, &request.height);
		return true;
	}
	return false;
}

}  // namespace

std::string UsageText() {
	std::string text =
	    "Usage: braxomel [options]\n"
	    "A falling-block puzzle on a wrap-around well, in a 320 x 200, 256-colour\n"
	    "picture.\n"
	    "\n"
	    "Options (a value may also follow the option after an equals sign):\n";
	for (const Option& option : Options()) {
		if (!option.name) continue;
		std::string name = option.letter ? std::string{'-', option.letter, ',', ' '} + option.name : option.name;
		if (option.value) name += std::string(" ") + option.value;
		text += HelpLine(name, option.help + Bounds(option, option.form != Form::kFlag));
	}
	text +=
	    "\n"
	    "Settings, each a line \"name = value\" in the settings file (the options win):\n";
	for (const Option& option : Options()) {
		if (!option.setting) continue;
		const std::string value = option.form == Form::kFlag ? "true|false" : option.value;
		std::string help = option.help;
		if (option.name) help = std::string(option.form == Form::kFlag && !option.optionMeans ? "false is " : "as ") + option.name;
		text += HelpLine(std::string(option.setting) + " = " + value, help + Bounds(option, true));
	}
	text +=
	    "\n"
	    "Keys in play: Left/Right move, Up turns clockwise if the piece would also fit\n"
	    "one row higher, X turns clockwise, Z anticlockwise, Down drops one row, Space\n"
	    "settles the piece, A wobble, S scroll, F flash, Esc quits. Pause pauses,\n"
	    "Alt+Enter or F11 toggles fullscreen, F12 saves a screenshot. A gamepad plays\n"
	    "too (see the manual page).\n"
	    "\n"
	    "Exit status: 0 when the game ends (Esc, game over, window closed, a script's\n"
	    "end, a signal); 1 when it could not do what was asked (a file that cannot be\n"
	    "written, a shot never taken, no display or a lost one); 2 for a bad option or\n"
	    "script; 3 when --max-frames stopped it, or a headless run without an end ran an\n"
	    "hour.\n";
	return text;
}

std::string NewSettingsText() {
	std::string text =
	    "# BRAXOMEL's settings, read at every start; the command line's options win\n"
	    "# over them. One \"name = value\" a line; '#' starts a comment. Take away the\n"
	    "# '#' before a setting to change it from its default.\n"
	    "#\n";
	for (const Option& option : Options()) {
		if (!option.setting) continue;
		const std::string value = option.byDefault ? option.byDefault : option.value;
		const std::string sense = option.form == Form::kFlag && !option.optionMeans ? "false: " : "";
		std::string head = "# " + std::string(option.setting) + " = " + value;
		if (head.size() < 26) head += std::string(26 - head.size(), ' ') + "# ";
		text += Wrapped(head, "#" + std::string(25, ' ') + "# ", sense + option.help + Bounds(option, false));
	}
	return text;
}

bool ParseCommandLine(const std::vector<std::string>& args, CommandLine* out, std::string* error) {
	for (size_t i = 0; i < args.size(); i++) {
		std::string name = args[i];
		std::optional<std::string> value;
		if (name.rfind("--", 0) == 0 && name.find('=') != std::string::npos) {
			value = name.substr(name.find('=') + 1);
			name.resize(name.find('='));
		}
		const Option* option = FindOption(name);
		if (!option) {
			*error = name.empty() || name[0] != '-' ? "unexpected argument '" + name + "'" : "unknown option " + name;
			return false;
		}
		const bool takesValue = option->form != Form::kFlag;
		if (!takesValue && value) {
			*error = "option " + name + " takes no value";
			return false;
		}
		if (takesValue && !value) {
			if (i + 1 >= args.size()) {
				*error = "option " + name + " needs a value";
				return false;
			}
			value = args[++i];
		}
		if (!ApplyOption(*option, value.value_or(""), out, error)) return false;
	}
	if (out->configPath && out->noConfig) {
		*error = "--config and --no-config contradict each other";
		return false;
	}
	return SettleExport(out, error);
}

void ApplySettings(CommandLine* commandLine, std::vector<std::string>* warnings) {
	if (commandLine->noConfig) return;
	const std::string path = commandLine->configPath ? *commandLine->configPath : I_SettingsPath();
	if (path.empty()) return;  // no home to keep it in
	MachineConfig& m = commandLine->machine;
	m.settingsPath = path;
	m.newSettingsText = NewSettingsText();
	// The player's own file may well not exist yet; one named by hand should.
	std::error_code ignored;
	if (commandLine->configPath && !std::filesystem::exists(path, ignored))
		warnings->push_back(path + ": no such settings file; the defaults are used, and it is made when "
		                           "fullscreen is changed");
	I_ReadSettings(
	    path,
	    [commandLine](std::string_view key, std::string_view text, std::string* why) {
		    const Option* option = FindSetting(key);
		    if (!option) {
			    *why = "unknown setting " + I_Quoted(key);
			    return false;
		    }
		    const std::string name(key);
		    OptionValue value;
		    if (text.empty()) {
			    *why = name + " needs a value";
			    return false;
		    }
		    if (!ReadOptionValue(*option, text, Source::kFile, &value, why)) {
			    *why = name + " " + *why;
			    return false;
		    }
		    // The option given on the command line wins, but a bad line is still said.
		    if (commandLine->given.count(option)) return true;
		    if (!option->take(value, commandLine, why)) {
			    *why = name + " " + *why;
			    return false;
		    }
		    return true;
	    },
	    warnings);
}

void SettleClockAndRate(CommandLine* commandLine, std::string* warning) {
	MachineConfig& m = commandLine->machine;
	const Script none;
	const Script& script = m.script ? *m.script : none;
	m.startClock = commandLine->clock ? commandLine->clock : script.clock;
	// A recording's own rate beats the player's everyday one.
	m.fps = commandLine->fps ? *commandLine->fps : script.fps ? *script.fps : commandLine->settingsFps.value_or(kDefaultFps);
	std::string differing;
	if (commandLine->clock && script.clock && *commandLine->clock != *script.clock) differing = "--clock";
	if (commandLine->fps && script.fps && *commandLine->fps != *script.fps)
		differing += differing.empty() ? "--fps" : " and --fps";
	if (differing.empty()) return;
	const bool both = differing.find(" and ") != std::string::npos;
	const std::string& path = *commandLine->scriptPath;
	*warning = differing + " on the command line override" + (both ? "" : "s") + " the script's own; this run will not replay " +
	           (I_IsLink(path) ? kLinkScriptName : path) + " as it was made";
}

namespace {

// A link plays the script it holds, named in messages by what it is.
bool LoadLinkScript(const std::string& link, Script* script, std::string* error) {
	std::string text, why;
	if (!I_ReadLink(link, &text, &why)) {
		*error = "bad link: " + why;
		return false;
	}
	if (I_ParseScript(text, script, &why)) return true;
	*error = std::string(kLinkScriptName) + ": " + why;
	return false;
}

}  // namespace

bool ApplyScript(CommandLine* commandLine, std::string* error, std::string* warning) {
	if (commandLine->scriptPath) {
		const std::string& path = *commandLine->scriptPath;
		std::string message;
		Script& script = commandLine->machine.script.emplace();
		if (I_IsLink(path)) {
			if (!LoadLinkScript(path, &script, error)) return false;
		} else if (!I_LoadScript(path, &script, &message)) {
			// The parser's messages name the line; the file's own name the file.
			*error = message.rfind("line ", 0) == 0 ? path + ": " + message : message;
			return false;
		}
	}
	SettleClockAndRate(commandLine, warning);
	return true;
}

bool MakeLink(const CommandLine& commandLine, std::string* link, std::string* error) {
	const std::string& path = *commandLine.linkPath;
	std::string text, message;
	Script script;
	if (!I_ReadScriptText(path, kMaxLinkText, &text, error)) return false;
	// Only a script plays, so only a script is worth a link.
	if (!I_ParseScript(text, &script, &message)) {
		*error = path + ": " + message;
		return false;
	}
	*link = I_MakeLink(commandLine.linkBase, text);
	return true;
}
