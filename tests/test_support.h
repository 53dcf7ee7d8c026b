// Helpers for running the game in-process on the headless machine.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "i_system.h"
#include "i_video.h"

// A fresh headless machine (clock, fps, no script) and fresh game state,
// already in the graphics mode unless told otherwise.
void StartTestMachine(double clock = 0.0, int fps = 35, bool graphicsMode = true);
// The same with a full configuration (for scripts, frame limits), and the
// sinks the frames go to (shots, digests, recordings).
void StartTestMachine(const MachineConfig& config, bool graphicsMode = true);
void StartTestMachine(const MachineConfig& config, std::vector<FrameSink> sinks, bool graphicsMode = true);

// A headless machine's configuration for a script file, with its own clock
// and rate, as the program would start it (aborts on a bad script).
MachineConfig ScriptedConfig(const std::string& path);
// A golden recording's path (tests/golden/NAME).
std::string GoldenPath(const std::string& name);

// Sets environment variables for a test and puts them back afterwards.
class ScopedEnvironment {
public:
	explicit ScopedEnvironment(std::vector<std::string> names);
	~ScopedEnvironment();
	ScopedEnvironment(const ScopedEnvironment&) = delete;
	ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
	// Sets it, or unsets it for none.
	static void Set(const std::string& name, const std::optional<std::string>& value);

private:
	std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Runs a routine that may end the program; returns its exit status, or -1
// when the routine returned without ending the program.
int RunUntilEnd(const std::function<void()>& routine);

// Queues keys as the keyboard would: "Left", "Enter", "a", "scan:59" ...
void TypeKeys(const std::vector<std::string>& names);

// The picture and the palette as they are now.
uint8_t PixelAt(int x, int y);
DacEntry DacAt(int index);

// Runs the braxomel program with arguments; returns its exit status and
// what it wrote to stderr.
int RunProgram(const std::vector<std::string>& args, std::string* errorOutput = nullptr,
               std::string* standardOutput = nullptr);
// The same for any command (found on PATH); 128 + N for a death by signal N.
int RunCommand(const std::vector<std::string>& command, std::string* errorOutput = nullptr,
               std::string* standardOutput = nullptr);
// Starts a command without waiting for it, its standard output and error
// going to the files named; WaitCommand gives its status as RunCommand does.
pid_t StartCommand(const std::vector<std::string>& command, const std::string& outPath = "/dev/null",
                   const std::string& errPath = "/dev/null");
int WaitCommand(pid_t pid);
// The braxomel program with arguments, as a command.
std::vector<std::string> ProgramCommand(const std::vector<std::string>& args);
// A command whose files may not grow past the limit (ulimit -f), as on a
// full disk.
std::vector<std::string> WithFileSizeLimit(int kibibytes, const std::vector<std::string>& command);
// A command whose standard output is a pipe whose reader has gone.
std::vector<std::string> WithClosedPipeOut(const std::vector<std::string>& command);
// A command that finds no display to open a window on.
std::vector<std::string> WithoutDisplay(const std::vector<std::string>& command);

// Reads an indexed PNG; false when it is not one.
struct PngPicture {
	int width = 0, height = 0;
	int bitDepth = 0, colourType = -1;
	std::vector<uint8_t> pixels;      // width * height indices
	std::vector<uint8_t> palette;     // 3 bytes per entry
	bool hasShape = false;            // a pHYs chunk: pixels a unit across and down, its unit
	uint32_t across = 0, down = 0;
	int unit = -1;                    // 0: unknown (the shape alone), 1: the metre
};
bool ReadPng(const std::string& path, PngPicture* picture);

// zlib's raw DEFLATE of the text at the level, with the strategy (zlib.h's
// Z_DEFAULT_STRATEGY is 0), all its memory used: the yardstick for ours.
std::string ZlibDeflate(const std::string& text, int level, int strategy = 0);

// A file's whole contents; empty when it cannot be read.
std::string ReadFileText(const std::string& path);

// A fresh empty directory for a test's files.
std::string TempDir(const std::string& name);
