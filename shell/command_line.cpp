#include "shell/command_line.h"

#include <cstdint>

#include "i_script.h"

namespace {

bool ParseWhole(const std::string& text, int64_t low, int64_t high, int64_t* value) {
	uint64_t v = 0;
	if (!I_ReadWholeNumber(text, static_cast<uint64_t>(high), &v) || v < static_cast<uint64_t>(low) ||
	    v > static_cast<uint64_t>(high))
		return false;
	*value = static_cast<int64_t>(v);
	return true;
}

// Seconds since midnight, below 86400.
bool ParseClock(const std::string& text, double* value) {
	double v = 0;
	if (!I_ReadDecimal(text, &v) || !(v < 86400.0)) return false;
	*value = v;
	return true;
}

bool ParseShot(const std::string& text, ShotRequest* shot) {
	const size_t colon = text.find(':');
	if (colon == std::string::npos) return false;
	int64_t frame = 0;
	if (!ParseWhole(text.substr(0, colon), 0, 1000000000000LL, &frame)) return false;
	const std::string path = text.substr(colon + 1);
	if (path.size() < 5 || path.compare(path.size() - 4, 4, ".png") != 0) return false;
	shot->frame = frame;
	shot->path = path;
	return true;
}

}  // namespace

const char* UsageText() {
	return "Usage: braxomel [options]\n"
	       "A falling-block puzzle on a wrap-around well, in a 320 x 200, 256-colour picture.\n"
	       "\n"
	       "Options:\n"
	       "  --headless           run without a window; frames take no real time\n"
	       "  --script FILE        take the keys from FILE instead of the keyboard\n"
	       "  --record FILE        write the session's keys to FILE (a script that replays it)\n"
	       "  --clock S            clock at start, seconds since midnight (0 <= S < 86400)\n"
	       "  --fps N              frames per second, 1 to 1000 (default 35)\n"
	       "  --shot F:FILE.png    at frame F, write the picture to FILE.png (repeatable)\n"
	       "  --shot-dir DIR       where F12 saves screenshots (default: current directory)\n"
	       "  --max-frames N       stop after N frames, exit status 3\n"
	       "  --scale N            window size, N times 320 x 240 (1 to 4; default: fits the desktop)\n"
	       "  --square-pixels      show the picture 16:10 with square pixels instead of 4:3\n"
	       "  --fullscreen         start in fullscreen (Alt+Enter or F11 toggles)\n"
	       "  --help               show this help and exit\n"
	       "  --version            show the version and exit\n"
	       "\n"
	       "Keys in play: Left/Right move, Up or X turn clockwise, Z turns anticlockwise,\n"
	       "Down drops one row, Space locks the piece, A wobble, S scroll, F flash, Esc quits.\n"
	       "F12 saves a screenshot.\n";
}

bool ParseCommandLine(const std::vector<std::string>& args, CommandLine* out, std::string* error) {
	MachineConfig& m = out->machine;
	for (size_t i = 0; i < args.size(); i++) {
		const std::string& option = args[i];
		auto value = [&](std::string* text) {
			if (i + 1 >= args.size()) {
				*error = "option " + option + " needs a value";
				return false;
			}
			*text = args[++i];
			return true;
		};
		auto bad = [&](const std::string& text, const char* expected) {
			*error = "bad value '" + text + "' for " + option + ": expected " + expected;
			return false;
		};
		std::string text;
		int64_t whole = 0;
		if (option == "--headless") {
			m.headless = true;
		} else if (option == "--square-pixels") {
			m.squarePixels = true;
		} else if (option == "--fullscreen") {
			m.fullscreen = true;
		} else if (option == "--help") {
			out->help = true;
		} else if (option == "--version") {
			out->version = true;
		} else if (option == "--script") {
			if (!value(&out->scriptPath)) return false;
		} else if (option == "--record") {
			if (!value(&m.recordPath)) return false;
		} else if (option == "--shot-dir") {
			if (!value(&m.shotDir)) return false;
		} else if (option == "--clock") {
			if (!value(&text)) return false;
			if (!ParseClock(text, &m.startClock)) return bad(text, "seconds, 0 <= S < 86400");
		} else if (option == "--fps") {
			if (!value(&text)) return false;
			if (!ParseWhole(text, 1, 1000, &whole)) return bad(text, "a whole number from 1 to 1000");
			m.fps = static_cast<int>(whole);
			out->fpsGiven = true;
		} else if (option == "--max-frames") {
			if (!value(&text)) return false;
			if (!ParseWhole(text, 1, 1000000000000LL, &whole)) return bad(text, "a whole number of frames, 1 or more");
			m.maxFrames = whole;
		} else if (option == "--scale") {
			if (!value(&text)) return false;
			if (!ParseWhole(text, 1, 4, &whole)) return bad(text, "a whole number from 1 to 4");
			m.scale = static_cast<int>(whole);
		} else if (option == "--shot") {
			if (!value(&text)) return false;
			ShotRequest shot;
			if (!ParseShot(text, &shot)) return bad(text, "FRAME:FILE.png");
			m.shots.push_back(shot);
		} else {
			*error = "unknown option " + option;
			return false;
		}
	}
	return true;
}

bool ApplyScript(CommandLine* commandLine, std::string* error) {
	if (commandLine->scriptPath.empty()) return true;
	MachineConfig& m = commandLine->machine;
	std::string message;
	if (!I_LoadScript(commandLine->scriptPath, &m.script, &message)) {
		// The parser's messages name the line; the file's own name the file.
		*error = message.rfind("line ", 0) == 0 ? commandLine->scriptPath + ": " + message : message;
		return false;
	}
	m.hasScript = true;
	// The command line wins over the script's own lines.
	if (m.startClock < 0 && m.script.hasClock) m.startClock = m.script.clock;
	if (!commandLine->fpsGiven && m.script.hasFps) m.fps = m.script.fps;
	return true;
}
