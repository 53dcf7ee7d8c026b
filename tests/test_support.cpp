/*
 * Gives the tests a freshly reset machine, scripted keys, private folders, child processes with
 * captured output, and decoders to check pictures against. Before any test runs, a static
 * initialiser points the settings folder into this process's own temporary folder, and child
 * programs inherit that through the environment. Running a program goes from a command list
 * through spawn and wait to output files that are read back as strings. The command wrappers only
 * build longer lists, so they can be combined before anything starts. Setup that fails prints its
 * reason and aborts.
 */
#include "test_support.h"

#include <png.h>
#include <zlib.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "i_keyboard.h"
#include "i_script.h"
#include "rules/game_state.h"
#include "screen_services.h"

extern char** environ;

namespace {

// Each test process's own folder under the temporary directory. CTest runs
// every test in a process of its own, so the folder goes when the process
// ends (not when a child forked from it does), or thousands would pile up.
const pid_t kTestProcess = getpid();
// Built from the stored process id, not a new getpid(), so a forked child still finds its parent's
// folder.
std::filesystem::path TestFolder() {
	return std::filesystem::temp_directory_path() / ("braxomel-test-" + std::to_string(kTestProcess));
}

// The programs the tests run read no player's settings file, and write
// none: their settings folder is one of the test's own, empty at the start.
const bool kPrivateSettings = [] {
	// Relies on kTestProcess being initialised already, which its place higher up in this file
	// ensures.
	const std::filesystem::path dir = TestFolder() / "config";
	std::filesystem::remove_all(dir);
	setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
	// A forked child inherits this handler, hence the process check. The error_code overload keeps
	// a failed removal from throwing during exit.
	std::atexit([] {
		if (getpid() != kTestProcess) return;
		std::error_code ignored;
		std::filesystem::remove_all(TestFolder(), ignored);
	});
	return true;
}();

}  // namespace

void StartTestMachine(const MachineConfig& config, bool graphicsMode) { StartTestMachine(config, {}, graphicsMode); }

void StartTestMachine(const MachineConfig& config, std::vector<FrameSink> sinks, bool graphicsMode) {
	std::string error;
	if (!I_StartMachine(config, std::move(sinks), &error)) {
		std::fprintf(stderr, "test machine: %s\n", error.c_str());
		std::abort();
	}
	// The reset comes after the machine has started and before the graphics mode is set, so each
	// call begins a test from the same state.
	ResetGameState();
	if (graphicsMode) SetGraphicsMode();
}

void StartTestMachine(double clock, int fps, bool graphicsMode) {
	MachineConfig config;
	config.headless = true;
	config.startClock = clock;
	config.fps = fps;
	StartTestMachine(config, graphicsMode);
}

MachineConfig ScriptedConfig(const std::string& path) {
	MachineConfig config;
	config.headless = true;
	config.script.emplace();
	std::string error;
	// The emplace above must come first, since the loader writes into the optional's own Script.
	if (!I_LoadScript(path, &*config.script, &error)) {
		std::fprintf(stderr, "ScriptedConfig: %s: %s\n", path.c_str(), error.c_str());
		std::abort();
	}
	config.startClock = config.script->clock;
	config.fps = config.script->fps.value_or(kDefaultFps);
	return config;
}

std::string GoldenPath(const std::string& name) { return std::string(BRAXOMEL_SOURCE_DIR) + "/tests/golden/" + name; }

ScopedEnvironment::ScopedEnvironment(std::vector<std::string> names) {
	for (std::string& name : names) {
		const char* value = std::getenv(name.c_str());
		// The value is copied at once, because later setenv calls may invalidate getenv's pointer.
		// An unset variable is kept as nullopt, distinct from one set to an empty string, so the
		// destructor can unset it again.
		saved_.emplace_back(std::move(name), value ? std::optional<std::string>(value) : std::nullopt);
	}
}

ScopedEnvironment::~ScopedEnvironment() {
	for (const auto& [name, value] : saved_) Set(name, value);
}

void ScopedEnvironment::Set(const std::string& name, const std::optional<std::string>& value) {
	if (value) setenv(name.c_str(), value->c_str(), 1);
	else unsetenv(name.c_str());
}

// Gives -1 when the routine returns by itself, otherwise the status carried by ProgramEnd. Other
// exceptions pass through.
int RunUntilEnd(const std::function<void()>& routine) {
	try {
		routine();
	} catch (const ProgramEnd& end) {
		return end.status;
	}
	return -1;
}

void TypeKeys(const std::vector<std::string>& names) {
	std::string text;
	// Borrows the script parser for key names: {"Left", "Enter"} becomes "0 Left\n0 Enter\n". The
	// frame 0 only satisfies the format, as just the key of each entry is pushed below.
	for (const std::string& name : names) text += "0 " + name + "\n";
	Script script;
	std::string error;
	if (!I_ParseScript(text, &script, &error)) {
		std::fprintf(stderr, "TypeKeys: %s\n", error.c_str());
		std::abort();
	}
	for (const ScriptKey& key : script.keys) I_PushKey(key.key);
}

uint8_t PixelAt(int x, int y) { return I_Screen()[y * kScreenW + x]; }

DacEntry DacAt(int index) { return I_GetDac(index); }

// Binary mode keeps every byte as stored. A file that cannot be opened gives an empty string.
std::string ReadFileText(const std::string& path) {
	std::ifstream in(path, std::ios::binary);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}

int RunProgram(const std::vector<std::string>& args, std::string* errorOutput,
               std::string* standardOutput) {
	std::vector<std::string> command{BRAXOMEL_BINARY};
	command.insert(command.end(), args.begin(), args.end());
	return RunCommand(command, errorOutput, standardOutput);
}

std::vector<std::string> ProgramCommand(const std::vector<std::string>& args) {
	std::vector<std::string> command{BRAXOMEL_BINARY};
	command.insert(command.end(), args.begin(), args.end());
	return command;
}

std::vector<std::string> WithFileSizeLimit(int kibibytes, const std::vector<std::string>& command) {
	// SIGXFSZ is left as it is: the program must not die of it.
	std::vector<std::string> limited{"bash", "-c", "ulimit -f " + std::to_string(kibibytes) + "; exec \"$@\"",
	                                 "bash"};
	// The second "bash" above fills $0, so the command appended here becomes "$@" with its
	// arguments intact. The limit survives exec and holds for the program itself.
	limited.insert(limited.end(), command.begin(), command.end());
	return limited;
}

std::vector<std::string> WithClosedPipeOut(const std::vector<std::string>& command) {
	// The process substitution's reader exits at once; waiting for it leaves
	// standard output a pipe with no reader.
	std::vector<std::string> piped{"bash", "-c", "exec > >(exit 0); wait $!; exec \"$@\"", "bash"};
	piped.insert(piped.end(), command.begin(), command.end());
	return piped;
}

std::vector<std::string> WithoutDisplay(const std::vector<std::string>& command) {
	std::vector<std::string> bare{"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER"};
	bare.insert(bare.end(), command.begin(), command.end());
	return bare;
}

pid_t StartCommand(const std::vector<std::string>& command, const std::string& outPath, const std::string& errPath) {
	// posix_spawnp wants writable char pointers, so argv points into this copy, which must outlive
	// the call.
	std::vector<std::string> all = command;
	std::vector<char*> argv;
	for (std::string& a : all) argv.push_back(a.data());
	argv.push_back(nullptr);
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
	posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
	posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
	pid_t pid = 0;
	// Returns an error number instead of setting errno. The name is looked up in PATH, and environ
	// hands on the variables the test has set.
	const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	return spawned == 0 ? pid : -1;
}

int WaitCommand(pid_t pid) {
	int status = 0;
	if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
	// A death by signal is reported as shells do: signal 9 gives 137. A command that never started
	// gives -1.
	return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int RunCommand(const std::vector<std::string>& command, std::string* errorOutput,
               std::string* standardOutput) {
	// Each call empties the same folder, so the output files of an earlier run are gone. Writing
	// to files, not pipes, means a talkative program cannot block while it is waited for.
	const std::string dir = TempDir("run_program");
	const std::string outPath = dir + "/stdout", errPath = dir + "/stderr";
	const int status = WaitCommand(StartCommand(command, outPath, errPath));
	if (errorOutput) *errorOutput = ReadFileText(errPath);
	if (standardOutput) *standardOutput = ReadFileText(outPath);
	return status;
}

bool ReadPng(const std::string& path, PngPicture* picture) {
	FILE* file = std::fopen(path.c_str(), "rb");
	if (!file) return false;
	png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	png_infop info = png ? png_create_info_struct(png) : nullptr;
	bool ok = false;
	// libpng reports errors by jumping back here with a non-zero value, which skips to the cleanup
	// with ok still false. The picture may then be partly filled.
	if (png && info && !setjmp(png_jmpbuf(png))) {
		png_init_io(png, file);
		png_read_info(png, info);
		picture->width = static_cast<int>(png_get_image_width(png, info));
		picture->height = static_cast<int>(png_get_image_height(png, info));
		picture->bitDepth = png_get_bit_depth(png, info);
		picture->colourType = png_get_color_type(png, info);
		png_colorp colours = nullptr;
		int count = 0;
		picture->palette.clear();
		if (png_get_PLTE(png, info, &colours, &count))
			for (int i = 0; i < count; i++) {
				picture->palette.push_back(colours[i].red);
				picture->palette.push_back(colours[i].green);
				picture->palette.push_back(colours[i].blue);
			}
		png_uint_32 across = 0, down = 0;
		// Without a pHYs chunk these starting values stay: 0, 0 and -1.
		int unit = -1;
		picture->hasShape = png_get_pHYs(png, info, &across, &down, &unit) != 0;
		picture->across = across;
		picture->down = down;
		picture->unit = unit;
		// No conversion is requested, so rows stay as stored: one byte per pixel for 8-bit indexed
		// pictures, several pixels to a byte at lower depths.
		const size_t rowBytes = png_get_rowbytes(png, info);
		picture->pixels.assign(rowBytes * picture->height, 0);
		for (int y = 0; y < picture->height; y++) png_read_row(png, picture->pixels.data() + y * rowBytes, nullptr);
		ok = true;
	}
	png_destroy_read_struct(&png, &info, nullptr);
	std::fclose(file);
	return ok;
}

std::string ZlibDeflate(const std::string& text, int level, int strategy) {
	z_stream stream{};
	// Negative window bits ask for a raw deflate stream with a 32 KiB window, without zlib's
	// header or checksum.
	deflateInit2(&stream, level, Z_DEFLATED, -15, 9, strategy);
	// A few bytes over the bound, which falls short for stored blocks at this
	// memory level.
	std::string out(deflateBound(&stream, text.size()) + 64, '\0');
	stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
	stream.avail_in = static_cast<uInt>(text.size());
	stream.next_out = reinterpret_cast<Bytef*>(out.data());
	stream.avail_out = static_cast<uInt>(out.size());
	deflate(&stream, Z_FINISH);
	// Cuts the buffer from its upper bound down to the bytes actually written.
	out.resize(stream.total_out);
	deflateEnd(&stream);
	return out;
}

// Asking for the same name again wipes what was there, so the folder returned is empty.
std::string TempDir(const std::string& name) {
	const std::filesystem::path dir = TestFolder() / name;
	std::filesystem::remove_all(dir);
	std::filesystem::create_directories(dir);
	return dir.string();
}
