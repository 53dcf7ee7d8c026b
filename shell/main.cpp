// The program's entry: options, the machine, the main sequence, the end.
#include <cstdio>
#include <string>
#include <vector>

#include "i_system.h"
#include "shell/command_line.h"
#include "shell/main_sequence.h"

#ifndef BRAXOMEL_VERSION
#define BRAXOMEL_VERSION "unknown"
#endif

int main(int argc, char** argv) {
	const std::vector<std::string> args(argv + 1, argv + argc);
	CommandLine commandLine;
	std::string error;
	if (!ParseCommandLine(args, &commandLine, &error)) {
		std::fprintf(stderr, "braxomel: %s\nTry 'braxomel --help'.\n", error.c_str());
		// Status 2 means a bad command line or script; 1 means the machine did not start.
		return 2;
	}
	if (commandLine.help) {
		std::fputs(UsageText(), stdout);
		return 0;
	}
	if (commandLine.version) {
		std::printf("braxomel %s\n", BRAXOMEL_VERSION);
		return 0;
	}
	// Comes after help and version, so both still answer when the named script is bad.
	if (!ApplyScript(&commandLine, &error)) {
		std::fprintf(stderr, "braxomel: %s\n", error.c_str());
		return 2;
	}
	I_InstallSignalHandlers();
	if (!I_StartMachine(commandLine.machine, &error)) {
		std::fprintf(stderr, "braxomel: %s\n", error.c_str());
		return 1;
	}
	int status = 0;
	// MainSequence never returns: a run ends by throwing ProgramEnd, caught here so that the
	// machine is stopped before main returns its status.
	try {
		MainSequence();
	} catch (const ProgramEnd& end) {
		status = end.status;
	}
	I_StopMachine();
	// A missed shot is only reported; the exit status stays as the run left it.
	for (const std::string& path : I_MissedShots())
		std::fprintf(stderr, "braxomel: shot %s: its frame was never reached\n", path.c_str());
	return status;
}
