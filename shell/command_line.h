// The program's options.
#pragma once
#include <string>
#include <vector>

#include "i_system.h"

struct CommandLine {
	MachineConfig machine;
	bool fpsGiven = false;
	std::string scriptPath;
	bool help = false;
	bool version = false;
};

// Reads the options (without the program name). On a bad option returns
// false with a message that names it.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine* out, std::string* error);

// Loads the script named on the command line and settles the clock and rate
// between the options and the script. False with "FILE: ..." on a bad script.
bool ApplyScript(CommandLine* commandLine, std::string* error);

const char* UsageText();
