// The command line: its forms, and how options, a script's own lines and the
// settings file are weighed against each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "command_line.h"
#include "i_port.h"
#include "i_viewer.h"
#include "options.h"
#include "test_support.h"
#include "vid_window.h"

namespace {

struct Parsed {
	bool ok = false;
	std::string error;
	CommandLine line;
};

Parsed Parse(const std::vector<std::string>& args) {
	Parsed parsed;
	parsed.ok = ParseCommandLine(args, &parsed.line, &parsed.error);
	return parsed;
}

TEST(CommandLineForms, ShortLongAndEqualsFormsAndWhatIsRefused) {
	EXPECT_TRUE(Parse({"-h"}).line.help);
	EXPECT_TRUE(Parse({"-V"}).line.version);
	const Parsed equals = Parse({"--fps=70", "--clock=12.5", "--scale", "2"});
	ASSERT_TRUE(equals.ok) << equals.error;
	EXPECT_EQ(equals.line.fps, 70);
	EXPECT_EQ(equals.line.clock, 12.5);
	EXPECT_EQ(equals.line.machine.video.scale, 2);
	const Parsed calm = Parse({"--calm", "--flash-report=report.json"});
	ASSERT_TRUE(calm.ok) << calm.error;
	EXPECT_TRUE(calm.line.machine.calm);
	EXPECT_EQ(calm.line.flashReportPath, "report.json");
	const struct {
		std::vector<std::string> args;
		std::string error;
	} refused[] = {
	    {{"play"}, "unexpected argument 'play'"},
	    {{"--headless", "keys.txt"}, "unexpected argument 'keys.txt'"},
	    {{"-x"}, "unknown option -x"},
	    {{"--headless=yes"}, "option --headless takes no value"},
	    {{"--fps"}, "option --fps needs a value"},
	    {{"--fps="}, "bad value for --fps: \"\" is not a whole number"},
	    {{"--scale", "0"}, "bad value for --scale: 0 is out of range (1 to 100)"},
	    {{"--config", "a.conf", "--no-config"}, "--config and --no-config contradict each other"},
	    {{"--config="}, "option --config needs a file name, not an empty one"},
	    {{"--flash-report="}, "option --flash-report needs a file name, not an empty one"},
	    {{"--calm=yes"}, "option --calm takes no value"},
	};
	for (const auto& c : refused) {
		const Parsed parsed = Parse(c.args);
		EXPECT_FALSE(parsed.ok) << c.error;
		EXPECT_EQ(parsed.error, c.error);
	}
}

// Two jobs on one file would destroy one of them (a script emptied for the
// recording) or mix them into a file no one can read back.
TEST(CommandLineForms, OneFileForTwoJobsIsRefused) {
	const std::string dir = TempDir("one_file_two_jobs");
	std::ofstream(dir + "/keys.txt") << "end 5\n";
	std::ofstream(dir + "/rec.png") << "";
	std::filesystem::create_symlink("rec.png", dir + "/link.png");
	std::filesystem::create_hard_link(dir + "/keys.txt", dir + "/hard.txt");
	std::filesystem::create_directory(dir + "/sub");
	const std::string keys = dir + "/keys.txt", fresh = dir + "/new.txt";
	const struct {
		std::vector<std::string> args;
		std::string error;  // empty: accepted
	} cases[] = {
	    {{"--script", keys, "--record", keys}, "--script " + keys + " and --record " + keys},
	    {{"--script", keys, "--frame-digests", dir + "/./keys.txt"}, "--script " + keys + " and --frame-digests"},
	    {{"--record", dir + "/hard.txt", "--script", keys}, "--script " + keys + " and --record " + dir + "/hard.txt"},
	    {{"--record", fresh, "--frame-digests", dir + "/sub/../new.txt"}, "--record " + fresh + " and --frame-digests"},
	    {{"--record", dir + "/rec.png", "--shot", "9:" + dir + "/link.png"}, "--record " + dir + "/rec.png and --shot"},
	    {{"--shot", "1:" + dir + "/a.png", "--shot", "2:" + dir + "/a.png"}, "--shot " + dir + "/a.png and --shot"},
	    {{"--record", dir + "/new.png", "--shot", "3:" + dir + "/sub/../new.png"}, "--record " + dir + "/new.png and"},
	    // A device keeps nothing: any number may write to it.
	    {{"--record", "/dev/null", "--frame-digests", "/dev/null"}, ""},
	    {{"--script", keys, "--record", fresh, "--frame-digests", dir + "/sub/new.txt", "--shot", "1:" + dir + "/a.png"},
	     ""},
	};
	for (const auto& c : cases) {
		const Parsed parsed = Parse(c.args);
		EXPECT_EQ(parsed.ok, c.error.empty()) << c.args[1];
		if (c.error.empty()) continue;
		EXPECT_EQ(parsed.error.rfind(c.error, 0), 0u) << parsed.error;
		EXPECT_NE(parsed.error.find(" are the same file; each needs a file of its own"), std::string::npos);
	}
}

// A file not made yet is one file by every name it goes by: relative or
// absolute, through "." or "..", and through a folder's link as the system
// takes it. The settings file is one of the jobs.
TEST(CommandLineForms, OneFileNotMadeYetByAnyNameIsRefused) {
	const std::string dir = TempDir("one_file_any_name");
	std::filesystem::create_directories(dir + "/work/sub");
	std::filesystem::create_directories(dir + "/elsewhere/inner");
	std::filesystem::create_directories(dir + "/home/braxomel");
	std::filesystem::create_directory_symlink(dir + "/elsewhere/inner", dir + "/work/away");
	std::ofstream(dir + "/work/keys.txt") << "end 5\n";
	const std::filesystem::path before = std::filesystem::current_path();
	std::filesystem::current_path(dir + "/work");
	ScopedEnvironment environment{{"XDG_CONFIG_HOME"}};
	ScopedEnvironment::Set("XDG_CONFIG_HOME", dir + "/home");
	const std::string work = dir + "/work", own = dir + "/home/braxomel/braxomel.conf";
	const struct {
		std::vector<std::string> args;
		std::string error;  // empty: accepted
	} cases[] = {
	    {{"--record", "out.txt", "--frame-digests", "./out.txt"}, "--record out.txt and --frame-digests ./out.txt"},
	    {{"--record", "a", "--frame-digests", work + "/a"}, "--record a and --frame-digests " + work + "/a"},
	    {{"--record", "a", "--frame-digests", "../work/a"}, "--record a and --frame-digests ../work/a"},
	    {{"--record", "a", "--frame-digests", "sub/../a"}, "--record a and --frame-digests sub/../a"},
	    {{"--shot", "1:a.png", "--shot", "2:./a.png"}, "--shot a.png and --shot ./a.png"},
	    {{"--script", "keys.txt", "--export", "v.gif", "--flash-report", "./v.gif"}, "--export v.gif and --flash-report ./v.gif"},
	    {{"--record", "none/a", "--frame-digests", "./none/a"}, "--record none/a and --frame-digests ./none/a"},
	    {{"--config", "rc.txt", "--record", "rc.txt"}, "--config rc.txt and --record rc.txt"},
	    {{"--config", "keys.txt", "--script", "./keys.txt"}, "--config keys.txt and --script ./keys.txt"},
	    {{"--record", own}, "the settings file " + own + " and --record " + own},
	    // The link's ".." is the folder above where it leads, not this one.
	    {{"--record", "a", "--frame-digests", "away/../a"}, ""},
	    {{"--record", "a", "--frame-digests", "sub/a", "--shot", "1:a.png"}, ""},
	    {{"--no-config", "--record", own}, ""},
	};
	for (const auto& c : cases) {
		const Parsed parsed = Parse(c.args);
		EXPECT_EQ(parsed.ok, c.error.empty()) << c.args[1] << " " << c.args[3 % c.args.size()] << ": " << parsed.error;
		if (c.error.empty()) continue;
		EXPECT_EQ(parsed.error, c.error + " are the same file; each needs a file of its own");
	}
	std::filesystem::current_path(before);
}

class Precedence : public ::testing::Test {
protected:
	void SetUp() override {
		dir_ = TempDir("precedence");
		setenv("XDG_CONFIG_HOME", (dir_ + "/home").c_str(), 1);
		std::filesystem::create_directories(dir_ + "/home/braxomel");
		Write(PlayersFile(), "fps = 70\nscale = 3\nfullscreen = true\nsquare_pixels = true\nauto_pause = false\n"
		                     "repeat_delay_ms = 300\nrepeat_rate = 20\n");
		Write(dir_ + "/other.conf", "fps = 60\n");
		Write(dir_ + "/keys.txt", "fps 20\nend 5\n");
	}
	std::string PlayersFile() const { return dir_ + "/home/braxomel/braxomel.conf"; }
	static void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

	// The machine's configuration as the program would start it.
	MachineConfig Settle(std::vector<std::string> args, std::vector<std::string>* warnings = nullptr) {
		for (std::string& arg : args)
			if (arg == "KEYS") arg = dir_ + "/keys.txt";
			else if (arg == "OTHER") arg = dir_ + "/other.conf";
		CommandLine line;
		line.knowsKey = VID_Window().knowsKey;
		std::string error, warning;
		std::vector<std::string> said;
		EXPECT_TRUE(ParseCommandLine(args, &line, &error)) << error;
		ApplySettings(&line, warnings ? warnings : &said);
		EXPECT_TRUE(ApplyScript(&line, &error, &warning)) << error;
		return line.machine;
	}

	// The warnings of a settings file of text, as the program would start;
	// config, when given, gets the configuration.
	std::vector<std::string> WarningsFor(const std::string& text, MachineConfig* config = nullptr) {
		Write(PlayersFile(), text);
		std::vector<std::string> warnings;
		const MachineConfig settled = Settle({}, &warnings);
		if (config) *config = settled;
		return warnings;
	}
	// What a file whose first line is bad for why says; nothing for no why.
	std::vector<std::string> FirstLineSays(const std::string& why) const {
		return why.empty() ? std::vector<std::string>{} : std::vector<std::string>{PlayersFile() + ":1: " + why};
	}

	ScopedEnvironment environment_{{"XDG_CONFIG_HOME"}};
	std::string dir_;
};

TEST_F(Precedence, TheFileUnderTheOptions) {
	const MachineConfig fromFile = Settle({});
	EXPECT_EQ(fromFile.fps, 70);
	EXPECT_EQ(fromFile.video.scale, 3);
	EXPECT_TRUE(fromFile.video.fullscreen);
	EXPECT_TRUE(fromFile.video.squarePixels);
	EXPECT_FALSE(fromFile.autoPause);
	EXPECT_EQ(fromFile.padRepeat.delayMs, 300);
	EXPECT_EQ(fromFile.padRepeat.rate, 20);
	EXPECT_EQ(fromFile.settingsPath, PlayersFile());

	const MachineConfig overridden = Settle({"--fps", "50", "--scale=2"});
	EXPECT_EQ(overridden.fps, 50);
	EXPECT_EQ(overridden.video.scale, 2);

	// A recording's own rate beats the everyday one of the file.
	EXPECT_EQ(Settle({"--script", "KEYS"}).fps, 20);
	EXPECT_EQ(Settle({"--script", "KEYS", "--fps", "30"}).fps, 30);

	const MachineConfig none = Settle({"--no-config"});
	EXPECT_EQ(none.fps, 35);
	EXPECT_FALSE(none.video.scale);
	EXPECT_FALSE(none.video.fullscreen);
	EXPECT_TRUE(none.autoPause);
	EXPECT_EQ(none.padRepeat.delayMs, 500);
	EXPECT_EQ(none.padRepeat.rate, 10);
	EXPECT_FALSE(none.settingsPath) << "with --no-config nothing is written back";

	const MachineConfig other = Settle({"--config", "OTHER"});
	EXPECT_EQ(other.fps, 60);
	EXPECT_EQ(other.settingsPath, dir_ + "/other.conf");
	EXPECT_TRUE(other.autoPause);
}

TEST_F(Precedence, NoAutoPauseWinsOverTheFile) {
	Write(PlayersFile(), "auto_pause = true\n");
	EXPECT_TRUE(Settle({}).autoPause);
	EXPECT_FALSE(Settle({"--no-auto-pause"}).autoPause);
	EXPECT_FALSE(Settle({"--no-auto-pause", "--no-config"}).autoPause);
}

// Each setting is read as its option is: its form, its range, its name.
TEST_F(Precedence, SettingsAreReadThroughTheTable) {
	const struct {
		std::string text;
		std::string warning;  // empty: none
	} cases[] = {
	    {"fps = fast", "fps \"fast\" is not a whole number"},
	    {"fps = 60 70", "fps \"60 70\" is not a whole number"},
	    {"fps = -5", "fps \"-5\" is not a whole number"},
	    {"fps = 3.5", "fps \"3.5\" is not a whole number"},
	    // What a warning quotes of the line reaches the terminal as printable
	    // ASCII, whatever bytes the line holds.
	    {"fps = 7\xC3\xA9", "fps \"7\\xC3\\xA9\" is not a whole number"},
	    {"sc\xC2\x9B" "2Jale = 2", "unknown setting \"sc\\xC2\\x9B2Jale\""},
	    {"fps = 0", "fps 0 is out of range (1 to 1000)"},
	    {"fps = 1001", "fps 1001 is out of range (1 to 1000)"},
	    {"scale = 0", "scale 0 is out of range (1 to 100)"},
	    {"scale = 99999999999999999999", "scale 99999999999999999999 is out of range (1 to 100)"},
	    {"repeat_delay_ms = 99", "repeat_delay_ms 99 is out of range (100 to 2000)"},
	    {"repeat_delay_ms = 2001", "repeat_delay_ms 2001 is out of range (100 to 2000)"},
	    {"repeat_rate = 0", "repeat_rate 0 is out of range (1 to 50)"},
	    {"repeat_rate = 51", "repeat_rate 51 is out of range (1 to 50)"},
	    {"fullscreen = yes", "fullscreen \"yes\" is not true or false"},
	    {"square_pixels = True", "square_pixels \"True\" is not true or false"},
	    {"auto_pause = 1", "auto_pause \"1\" is not true or false"},
	    {"fullscreen = true false", "fullscreen \"true false\" is not true or false"},
	    {"scale =", "scale needs a value"},
	    {"colour = blue", "unknown setting \"colour\""},
	    {"Fullscreen = true", "unknown setting \"Fullscreen\""},
	    {"square-pixels = true", "unknown setting \"square-pixels\""},
	    {"colour =", "unknown setting \"colour\""},
	    // An option's name is no setting, and an option alone has none.
	    {"--fps = 60", "unknown setting \"--fps\""},
	    {"headless = true", "unknown setting \"headless\""},
	    {"screenshot_size = 1600X1200", "screenshot_size \"1600X1200\" is not 320x200 or 1600x1200"},
	    {"screenshot_size = 640x400", "screenshot_size \"640x400\" is not 320x200 or 1600x1200"},
	    {"link_base = example.org", "link_base \"example.org\" is not an http:// or https:// address"},
	    {"screenshot_size = 1600x1200", ""},
	    {"link_base = https://example.org/b/", ""},
	    {"fps = 0070", ""},
	    {"scale = 100", ""},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.text);
		EXPECT_EQ(WarningsFor(c.text + "\n"), FirstLineSays(c.warning));
	}
	// The last good line for a setting is the one that counts; a bad one after
	// it leaves it.
	Write(PlayersFile(), "fps = 10\nfps = 20\nfps = sixty\nscale = 2\nscale = 100\n");
	const MachineConfig config = Settle({});
	EXPECT_EQ(config.fps, 20);
	EXPECT_EQ(config.video.scale, 100);
}

bool Has(const MachineConfig& config, Control control, const std::string& name) {
	const std::vector<Binding>& all = config.video.bindings;
	return std::find(all.begin(), all.end(), Binding{control, name}) != all.end();
}

// key_ACTION lines bind keys and pad buttons; a bad one warns and leaves
// the defaults.
TEST_F(Precedence, BindingsReadFromTheFile) {
	Write(PlayersFile(), "key_left = J\nkey_turn = Space\nkey_settle = X, pad:leftshoulder\n");
	std::vector<std::string> warnings;
	MachineConfig config = Settle({}, &warnings);
	EXPECT_TRUE(warnings.empty()) << warnings.front();
	EXPECT_TRUE(Has(config, Control::Left, "J"));
	EXPECT_FALSE(Has(config, Control::Left, "Left")) << "a line's keys replace the control's";
	EXPECT_TRUE(Has(config, Control::Left, "pad:dpleft")) << "but keep its buttons";
	// Two keys swapped: each leaves the control it had.
	EXPECT_TRUE(Has(config, Control::Turn, "Space"));
	EXPECT_TRUE(Has(config, Control::Settle, "X"));
	EXPECT_FALSE(Has(config, Control::Settle, "Space"));
	EXPECT_FALSE(Has(config, Control::Turn, "X"));
	EXPECT_TRUE(Has(config, Control::Settle, "pad:leftshoulder"));
	EXPECT_FALSE(Has(config, Control::Wobble, "pad:leftshoulder"));
	EXPECT_FALSE(Has(config, Control::Settle, "pad:x"));

	const struct {
		std::string line, warning;
	} bad[] = {
	    {"key_jump = J", "unknown setting \"key_jump\""},
	    {"key_left = Jj", "key_left: unknown key \"Jj\""},
	    {"key_left = J\xE2\x80\xA8", "key_left: unknown key \"J\\xE2\\x80\\xA8\""},
	    {"key_left = pad:q", "key_left: unknown pad button \"pad:q\""},
	    {"key_left = J,,K", "key_left needs names split by commas, not an empty one"},
	    {"key_left =", "key_left needs a value"},
	    {"key_ = J", "unknown setting \"key_\""},
	};
	for (const auto& c : bad) {
		SCOPED_TRACE(c.line);
		EXPECT_EQ(WarningsFor(c.line + "\n", &config), FirstLineSays(c.warning));
		EXPECT_EQ(config.video.bindings, VID_DefaultBindings());
	}
	// A key the player binds twice: the second line warns and its control
	// keeps its default.
	Write(PlayersFile(), "key_left = J\nkey_right = j\n");
	warnings.clear();
	config = Settle({}, &warnings);
	EXPECT_EQ(warnings, std::vector<std::string>{PlayersFile() + ":2: key_right: j is bound to left already"});
	EXPECT_TRUE(Has(config, Control::Right, "Right"));
	EXPECT_TRUE(Has(config, Control::Left, "J"));
}

// --help and a new settings file are written from the table, and the
// defaults they show are the defaults.
TEST_F(Precedence, HelpAndTheNewFileComeFromTheTable) {
	const std::string help = UsageText();
	const std::string newFile = NewSettingsText();
	for (const Option& option : Options()) {
		if (option.name) {
			EXPECT_NE(help.find(std::string(option.name) + " "), std::string::npos) << option.name;
		}
		if (!option.setting) continue;
		SCOPED_TRACE(option.setting);
		const std::string setting = std::string(option.setting) + (option.family ? "ACTION" : "");
		EXPECT_NE(help.find("  " + setting + " = "), std::string::npos);
		EXPECT_NE(newFile.find("# " + setting + " = "), std::string::npos);
		if (!option.byDefault) continue;
		Write(PlayersFile(), "");
		const MachineConfig without = Settle({});
		Write(PlayersFile(), std::string(option.setting) + " = " + option.byDefault + "\n");
		std::vector<std::string> warnings;
		MachineConfig with = Settle({}, &warnings);
		// A calm line is the player's choice made, whichever it is.
		if (std::string(option.setting) == kSettingCalm) {
			EXPECT_TRUE(without.askCalm && !with.askCalm);
			with.askCalm = true;
		}
		EXPECT_TRUE(with == without) << "the default shown is not the default";
		EXPECT_TRUE(warnings.empty()) << warnings.front();
	}
	// The new file reads as no settings at all, and within the reader's limits.
	Write(PlayersFile(), "");
	const MachineConfig empty = Settle({});
	Write(PlayersFile(), newFile);
	std::vector<std::string> warnings;
	EXPECT_TRUE(Settle({}, &warnings) == empty);
	EXPECT_TRUE(warnings.empty()) << warnings.front();
	for (size_t start = 0, end; start < help.size(); start = end + 1) {
		end = help.find('\n', start);
		EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
	}
	// The names the help lists are the viewer's own speeds and the controls'
	// own names, every one of them, in the entries that take them.
	const auto words = [&help](const std::string& head) {
		std::istringstream lines(help.substr(help.find("\n  " + head) + 1));
		std::set<std::string> found;
		std::string line;
		for (bool first = true; std::getline(lines, line) && (first || line.rfind(std::string(24, ' '), 0) == 0);
		     first = false) {
			std::istringstream in(line);
			for (std::string word; in >> word;) found.insert(word.substr(0, word.find_last_not_of(",)") + 1));
		}
		return found;
	};
	const std::set<std::string> speeds = words("--speed"), controls = words("key_ACTION");
	for (int speed = 0; speed < kViewerSpeeds; speed++) EXPECT_TRUE(speeds.count(I_ViewerSpeedName(speed))) << speed;
	for (int control = 0; control < kControls; control++)
		EXPECT_TRUE(controls.count(VID_ControlName(static_cast<Control>(control)))) << control;
}

// A bad line is said, with the file and the line, and the rest still counts.
TEST_F(Precedence, ABadLineWarnsAndTheGameStarts) {
	Write(PlayersFile(), "fps = fast\nscale = 2\n");
	std::vector<std::string> warnings;
	const MachineConfig config = Settle({}, &warnings);
	ASSERT_EQ(warnings.size(), 1u);
	EXPECT_EQ(warnings[0], PlayersFile() + ":1: fps \"fast\" is not a whole number");
	EXPECT_EQ(config.fps, 35);
	EXPECT_EQ(config.video.scale, 2);
}

}  // namespace

namespace {

TEST_F(Precedence, AConfigFileThatIsMissingIsSaid) {
	std::vector<std::string> warnings;
	const MachineConfig config = Settle({"--config", dir_ + "/missing.conf"}, &warnings);
	ASSERT_EQ(warnings.size(), 1u);
	EXPECT_EQ(warnings[0].rfind(dir_ + "/missing.conf: no such settings file", 0), 0u) << warnings[0];
	EXPECT_EQ(config.fps, 35);
	// A file that cannot be had for another reason is said once, with that reason.
	std::filesystem::create_symlink("loop.conf", dir_ + "/loop.conf");
	const struct {
		std::string path, reason;
	} unreachable[] = {
	    {dir_ + "/loop.conf", "Too many levels of symbolic links"},
	    {dir_ + "/keys.txt/a.conf", "Not a directory"},
	    {dir_ + "/" + std::string(300, 'a') + ".conf", "File name too long"},
	};
	for (const auto& c : unreachable) {
		warnings.clear();
		Settle({"--config", c.path}, &warnings);
		EXPECT_EQ(warnings, std::vector<std::string>{"cannot read " + c.path + ": " + c.reason});
	}
	// The player's own file not being there yet is nothing to say.
	std::filesystem::remove(PlayersFile());
	warnings.clear();
	Settle({}, &warnings);
	EXPECT_TRUE(warnings.empty());
}

}  // namespace
