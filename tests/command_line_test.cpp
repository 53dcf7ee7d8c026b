// The command line: its forms, and how options, a script's own lines and the
// settings file are weighed against each other.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "shell/command_line.h"
#include "test_support.h"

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
	EXPECT_EQ(calm.line.machine.flashReportPath, "report.json");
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

class Precedence : public ::testing::Test {
protected:
	void SetUp() override {
		dir_ = TempDir("precedence");
		const char* old = std::getenv("XDG_CONFIG_HOME");
		oldConfigHome_ = old ? old : "";
		setenv("XDG_CONFIG_HOME", (dir_ + "/home").c_str(), 1);
		std::filesystem::create_directories(dir_ + "/home/braxomel");
		Write(PlayersFile(), "fps = 70\nscale = 3\nfullscreen = true\nsquare_pixels = true\nauto_pause = false\n"
		                     "repeat_delay_ms = 300\nrepeat_rate = 20\n");
		Write(dir_ + "/other.conf", "fps = 60\n");
		Write(dir_ + "/keys.txt", "fps 20\nend 5\n");
	}
	void TearDown() override { setenv("XDG_CONFIG_HOME", oldConfigHome_.c_str(), 1); }

	std::string PlayersFile() const { return dir_ + "/home/braxomel/braxomel.conf"; }
	static void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

	// The machine's configuration as the program would start it.
	MachineConfig Settle(std::vector<std::string> args, std::vector<std::string>* warnings = nullptr) {
		for (std::string& arg : args)
			if (arg == "KEYS") arg = dir_ + "/keys.txt";
			else if (arg == "OTHER") arg = dir_ + "/other.conf";
		CommandLine line;
		std::string error, warning;
		std::vector<std::string> said;
		EXPECT_TRUE(ParseCommandLine(args, &line, &error)) << error;
		ApplySettings(&line, warnings ? warnings : &said);
		EXPECT_TRUE(ApplyScript(&line, &error, &warning)) << error;
		return line.machine;
	}

	std::string dir_, oldConfigHome_;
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
	// The player's own file not being there yet is nothing to say.
	std::filesystem::remove(PlayersFile());
	warnings.clear();
	Settle({}, &warnings);
	EXPECT_TRUE(warnings.empty());
}

}  // namespace
