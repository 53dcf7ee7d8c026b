// The program's entry: options, the machine, the main sequence, the end.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "command_line.h"
#include "i_digest.h"
#include "i_export_run.h"
#include "i_file.h"
#include "i_flash_run.h"
#include "i_record.h"
#include "i_shots.h"
#include "i_system.h"
#include "main_sequence.h"
#include "vid_window.h"

#ifndef BRAXOMEL_VERSION
#define BRAXOMEL_VERSION "unknown"
#endif

namespace {

// Each line of a message on its own, after the program's name.
void Say(const std::string& message) {
	std::istringstream lines(message);
	for (std::string line; std::getline(lines, line);) std::fprintf(stderr, "braxomel: %s\n", line.c_str());
}

// The end of a run that started: the machine stopped, what is left to say,
// and the exit status. A picture that was asked for and not made is a
// failure, unless the run was stopped short anyway.
int Finish(ProgramEnd end) {
	I_StopMachine();
	if (!end.message.empty()) Say(end.message);
	const std::vector<std::string> problems = I_ShotProblems();
	for (const std::string& problem : problems) Say(problem);
	if (!problems.empty() && end.status == kExitDone) end.status = kExitFailed;
	return end.status;
}

// The sinks the options asked for, which end in this order: the
// recording's end line first, the flash report's summary last. The shots'
// sink is always there, so that I_ShotProblems speaks of this run.
std::vector<FrameSink> Sinks(const CommandLine& commandLine) {
	std::vector<FrameSink> sinks;
	if (commandLine.recordPath) sinks.push_back(I_RecordingSink(*commandLine.recordPath));
	if (commandLine.digestPath) sinks.push_back(I_DigestSink(*commandLine.digestPath));
	sinks.push_back(I_ShotSink(commandLine.shots));
	if (commandLine.exportRequest) sinks.push_back(I_ExportSink(*commandLine.exportRequest));
	if (commandLine.flashReportPath) sinks.push_back(I_FlashReportSink(*commandLine.flashReportPath));
	return sinks;
}

// What the program was asked to print, or why it could not be: never a
// line lost in silence.
int PrintOut(const std::string& text, const char* what) {
	if (I_PrintOut(text)) return kExitDone;
	Say(std::string("cannot write ") + what + " to standard output: " + std::strerror(errno));
	return kExitFailed;
}

// --link: the link on standard output, or why there is none.
int PrintLink(const CommandLine& commandLine) {
	std::string link, error;
	if (!MakeLink(commandLine, &link, &error)) {
		Say(error);
		return kExitUsage;
	}
	return PrintOut(link + '\n', "the link");
}

}  // namespace

int main(int argc, char** argv) {
	I_IgnoreWriteSignals();
	const std::vector<std::string> args(argv + 1, argv + argc);
	CommandLine commandLine;
	std::string error, warning;
	if (!ParseCommandLine(args, &commandLine, &error)) {
		Say(error + "\nTry 'braxomel --help'.");
		return kExitUsage;
	}
	if (commandLine.help) return PrintOut(UsageText(), "the help");
	if (commandLine.version) return PrintOut("braxomel " BRAXOMEL_VERSION "\n", "the version");
	std::vector<std::string> warnings;
	commandLine.knowsKey = VID_Window().knowsKey;
	commandLine.machine.display = &VID_Window();
	ApplySettings(&commandLine, &warnings);
	for (const std::string& line : warnings) Say(line);
	if (commandLine.linkPath) return PrintLink(commandLine);
	if (!ApplyScript(&commandLine, &error, &warning)) {
		Say(error);
		return kExitUsage;
	}
	if (!warning.empty()) Say(warning);
	I_InstallSignalHandlers();
	if (!I_StartMachine(commandLine.machine, Sinks(commandLine), &error)) {
		Say(error);
		return kExitFailed;
	}
#if __cpp_exceptions
	ProgramEnd end{kExitDone, {}};
	for (bool running = true; running;) {
		try {
			MainSequence();
			running = false;
		} catch (const ProgramEnd& ended) {
			end = ended;
			running = false;
		} catch (const RunAgain& again) {
			I_RunAgain(again.start);  // the viewer went back
		}
	}
	return Finish(end);
#else
	// The run ends inside the main sequence, and the program there.
	I_SetEndHandler([](const ProgramEnd& end) { std::exit(Finish(end)); });
	MainSequence();
	return Finish({kExitDone, {}});
#endif
}
