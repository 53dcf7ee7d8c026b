#include "command_line.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <tuple>

#include "i_clock.h"
#include "i_export.h"
#include "i_file.h"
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
	for (const Option& option : Options()) {
		if (!option.setting) continue;
		const std::string_view setting = option.setting;
		if (option.family ? key.size() > setting.size() && key.substr(0, setting.size()) == setting : key == setting)
			return &option;
	}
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

// A file an option names, for one job.
struct NamedFile {
	const char* option;
	std::string path;
};

// Every file the run reads or writes by name: each may do one job only.
// The settings file is one of them: its write-back renames a new file over
// whatever else was written there.
std::vector<NamedFile> FilesNamed(const CommandLine& line) {
	std::vector<NamedFile> files;
	if (line.configPath) files.push_back({"--config", *line.configPath});
	else if (const std::string own = I_SettingsPath(); !line.noConfig && !own.empty())
		files.push_back({"the settings file", own});
	if (line.scriptPath) files.push_back({"--script", *line.scriptPath});
	if (line.recordPath) files.push_back({"--record", *line.recordPath});
	if (line.digestPath) files.push_back({"--frame-digests", *line.digestPath});
	for (const ShotRequest& shot : line.shots) files.push_back({"--shot", shot.path});
	if (line.exportRequest) files.push_back({"--export", line.exportRequest->path});
	if (line.flashReportPath) files.push_back({"--flash-report", *line.flashReportPath});
	return files;
}

// Which file a path names: its device and inode where it exists; else the
// nearest folder on its way that exists, by device and inode, and the rest
// of the way from there. So "a", "./a", "$PWD/a" and "sub/../a" are one file
// before it is made, while "link/../a" is where the system takes it: beside
// the folder the link leads to. Links at the end of the path are followed
// first, to where the file will be made. None for a character device
// (/dev/null, a terminal), which keeps nothing.
using FileIdentity = std::tuple<dev_t, ino_t, std::string>;

std::optional<FileIdentity> IdentityOf(const std::string& path) {
	struct stat info {};
	if (stat(path.c_str(), &info) == 0) {
		if (S_ISCHR(info.st_mode)) return std::nullopt;
		return FileIdentity{info.st_dev, info.st_ino, ""};
	}
	std::string target = path, why;
	if (!I_FollowLinks(path, &target, &why)) target = path;
	std::filesystem::path folder = target;
	std::string rest;
	while (folder.has_relative_path()) {
		rest = folder.filename().string() + (rest.empty() ? "" : "/" + rest);
		folder = folder.parent_path();
		if (stat(folder.empty() ? "." : folder.c_str(), &info) == 0)
			return FileIdentity{info.st_dev, info.st_ino, std::filesystem::path(rest).lexically_normal()};
	}
	return FileIdentity{0, 0, target};
}

// A script read from the file a recording empties, or two writers on one
// file, would destroy work or mix into a file no one can read back. Each
// path is looked up once: a run may ask for thousands of shots.
bool EachFileOneJob(const std::vector<NamedFile>& files, std::string* error) {
	std::map<FileIdentity, size_t> seen;
	for (size_t i = 0; i < files.size(); i++) {
		const std::optional<FileIdentity> identity = IdentityOf(files[i].path);
		if (!identity) continue;
		const auto [at, isNew] = seen.emplace(*identity, i);
		if (isNew) continue;
		const NamedFile& first = files[at->second];
		*error = std::string(first.option) + " " + first.path + " and " + files[i].option + " " + files[i].path +
		         " are the same file; each needs a file of its own";
		return false;
	}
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

// The export's options, once all are read: a known format, a size it can
// take, a range that runs forward, and a script to play.
bool SettleExport(CommandLine* out, std::string* error) {
	if (!out->exportRequest) return true;
	ExportRequest& request = *out->exportRequest;
	std::string why;
	if (request.path.empty()) *error = "--export-size, --export-quality, --from, --to and --last need --export";
	else if (!I_ExportFormatOf(request.path, &request.format))
		*error = "bad value for --export: " + I_Quoted(request.path) + " does not end in .avi, .mkv, .mp4, .webm or .gif";
	else if (!out->scriptPath) *error = "--export needs --script: the run it exports";
	else if (request.to && *request.to < request.from) *error = "--to comes before --from";
	else if (request.last && request.from != 1) *error = "--last and --from are two starts: give one";
	else if (request.width && !I_CheckExportSize(request.format, request.width, request.height, &why))
		*error = "bad value for --export-size: " + why;
	else if (request.quality != ExportQuality::Share && !I_IsSharingFormat(request.format))
		*error = "--export-quality is an .mp4's or a .webm's";
	else if (request.halfRate && request.format != ExportFormat::Gif) *error = "--export-half-rate is a GIF's";
	else {
		if (!request.width) I_DefaultExportSize(request.format, request.quality, &request.width, &request.height);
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
		const std::string name = OptionName(option) + (option.value ? std::string(" ") + option.value : "");
		text += HelpLine(name, OptionText(option));
	}
	text +=
	    "\n"
	    "Settings, each a line \"name = value\" in the settings file (the options win):\n";
	for (const Option& option : Options()) {
		if (!option.setting) continue;
		text += HelpLine(SettingName(option) + " = " + SettingValue(option), SettingText(option));
	}
	text +=
	    "\n"
	    "Keys in play: Left/Right move, Up turns clockwise if the piece would also fit\n"
	    "one row higher, X turns clockwise, Z anticlockwise, Down drops one row, Space\n"
	    "settles the piece, A wobble, S scroll, F flash, Esc quits. P or Pause pauses,\n"
	    "Alt+Enter or F11 toggles fullscreen, F12 saves a screenshot. A gamepad plays\n"
	    "too. The settings file's key_ACTION lines bind other keys (the manual page\n"
	    "and a new settings file list the defaults).\n"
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
		if (option.family) {
			// The bindings: each control with the keys it has by default.
			text += Wrapped("# " + std::string(option.setting) + "ACTION = " + option.value, "#" + std::string(25, ' ') + "# ", OptionHelp(option));
			for (int c = 0; c < kControls; c++) {
				const Control control = static_cast<Control>(c);
				text += "# " + std::string(option.setting) + VID_ControlName(control) + " = " +
				        I_BindingNames(VID_DefaultBindings(), control) + "\n";
			}
			continue;
		}
		const std::string value = option.byDefault ? option.byDefault : option.value;
		const std::string sense = option.form == Form::kFlag && !option.optionMeans ? "false: " : "";
		std::string head = "# " + std::string(option.setting) + " = " + value;
		if (head.size() < 26) head += std::string(26 - head.size(), ' ') + "# ";
		text += Wrapped(head, "#" + std::string(25, ' ') + "# ", sense + OptionHelp(option) + OptionBounds(option, false));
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
	return SettleExport(out, error) && EachFileOneJob(FilesNamed(*out), error);
}

void ApplySettings(CommandLine* commandLine, std::vector<std::string>* warnings) {
	if (commandLine->noConfig) return;
	const std::string path = commandLine->configPath ? *commandLine->configPath : I_SettingsPath();
	if (path.empty()) return;  // no home to keep it in
	MachineConfig& m = commandLine->machine;
	m.settingsPath = path;
	m.newSettingsText = NewSettingsText();
	// The player's own file may well not exist yet; one named by hand should.
	// Any other reason it cannot be had (a loop of links, a file in the
	// way) is the reader's to say, once.
	struct stat info {};
	if (commandLine->configPath && stat(path.c_str(), &info) != 0 && errno == ENOENT)
		warnings->push_back(path + ": no such settings file; the defaults are used, and it is made when "
		                           "fullscreen is changed");
	I_ReadSettings(
	    path,
	    [commandLine](std::string_view key, std::string_view text, std::string* why) {
		    return TakeSetting(commandLine, key, text, why);
	    },
	    warnings);
	m.video.bindings = commandLine->keys.bindings;
	// The first start: the player has not chosen between the game's own
	// picture and the calm one yet.
	m.askCalm = !commandLine->calmChosen;
}

bool TakeSetting(CommandLine* commandLine, std::string_view key, std::string_view text, std::string* why) {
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
	if (option->family) value.rest = key.substr(std::string_view(option->setting).size());
	if (!option->take(value, commandLine, why)) {
		// A family's own messages name the setting themselves.
		if (!option->family) *why = name + " " + *why;
		return false;
	}
	return true;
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
	// A script in a window is watched: the keyboard steers the viewing.
	MachineConfig& machine = commandLine->machine;
	if (commandLine->scriptPath && !machine.headless) machine.viewer = commandLine->viewerStart;
	else if (commandLine->viewerGiven) {
		*error = "--seek, --paused and --speed steer the watching of a --script in a window";
		return false;
	}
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
