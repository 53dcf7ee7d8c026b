#include "i_port.h"

#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "i_png.h"
#include "i_settings.h"
#include "i_text.h"

namespace {

constexpr auto kNoteShown = std::chrono::seconds(2);

PortConfig config;
bool pausedByHand = false;
bool focused = true;
int screenshotNumber = 0;
std::string savedName;  // for the title, while the note shows
std::string note;
SteadyClock::time_point noteAt;
std::optional<int> windowScale;  // the size the player gave the window
bool asking = false;             // the note on flashing shows

void Note(const std::string& text) {
	note = text;
	noteAt = SteadyClock::now();
}

bool IsLetter(KeyCode key, char lower) { return key.scan == 0 && (key.ch == lower || key.ch == lower - 'a' + 'A'); }

// How the pause overlay says to go on, a line: the keys that pause, by
// their settings' names (none when only a pad's button does); a window
// without the focus goes on when it has it back.
std::string PlayOn() {
	if (!pausedByHand) return "Click the picture to play on\n";
	std::string keys;
	for (const Binding& binding : config.bindings)
		if (binding.control == Control::Pause && !VID_IsPadName(binding.name))
			keys += (keys.empty() ? "" : " or ") + binding.name;
	return keys.empty() ? "" : keys + ": play on\n";
}

// A line of user-dirs.dirs: XDG_PICTURES_DIR="$HOME/Pictures", a path that
// is absolute or starts at the home folder.
std::string PicturesDirLine(const std::string& text, const std::string& home) {
	std::string found;
	I_ForEachLine(text, [&](size_t, std::string_view line) {
		constexpr std::string_view kKey = "XDG_PICTURES_DIR=\"";
		if (line.substr(0, kKey.size()) != kKey || line.size() <= kKey.size() || line.back() != '"') return;
		const std::string_view value = line.substr(kKey.size(), line.size() - kKey.size() - 1);
		if (value.substr(0, 5) == "$HOME") found = home + std::string(value.substr(5));
		else if (!value.empty() && value[0] == '/') found = value;
	});
	return found;
}

bool IsFolder(const std::string& path) {
	struct stat info {};
	return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A setting never stops the game: a file that cannot be written is said
// and the game goes on.
void Remember(const char* key, const std::string& value) {
	if (!config.settingsPath) return;
	std::string error;
	if (!I_WriteSetting(*config.settingsPath, key, value, config.newSettingsText, &error))
		std::fprintf(stderr, "braxomel: %s\n", error.c_str());
}

}  // namespace

void I_SaveScreenshot() { I_SaveScreenshotOf(I_Screen(), I_DacTable()); }

void I_SaveScreenshotOf(const uint8_t* pixels, const DacEntry* palette) {
	char stamp[32];
	const std::time_t now = std::time(nullptr);
	std::tm local{};
	localtime_r(&now, &local);
	std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
	const std::string folder = config.shotDir ? *config.shotDir : I_PicturesFolder();
	std::string name, path;
	do {
		name = std::string("braxomel-") + stamp + "-" + std::to_string(++screenshotNumber) + ".png";
		path = (std::filesystem::path(folder) / name).string();
	} while (access(path.c_str(), F_OK) == 0);
	std::string error;
	if (!I_WritePng(path, pixels, palette, config.screenshotSize, &error)) {
		std::fprintf(stderr, "braxomel: %s\n", error.c_str());
		savedName.clear();
		const size_t reason = error.rfind(": ");
		Note("cannot save " + name + (reason == std::string::npos ? "" : error.substr(reason)));
		return;
	}
	// Standard output may be a pipe whose reader has gone: the picture is
	// saved all the same, so that is said and the game goes on.
	if (std::printf("%s\n", path.c_str()) < 0 || std::fflush(stdout) != 0) {
		std::fprintf(stderr, "braxomel: saved %s, but cannot print its path: %s\n", path.c_str(),
		             std::strerror(errno));
		std::clearerr(stdout);
	}
	savedName = name;
	Note("saved " + name);
}

void I_ResetPort(const PortConfig& newConfig) {
	config = newConfig;
	pausedByHand = false;
	focused = true;
	savedName.clear();
	note.clear();
	windowScale.reset();
	asking = config.askCalm && config.settingsPath;
}

bool I_AskCalm(std::vector<KeyCode>* keys) {
	if (!asking) return false;
	const auto answer =
	    std::find_if(keys->begin(), keys->end(), [](KeyCode key) { return IsLetter(key, 'c') || IsLetter(key, 'n'); });
	if (answer == keys->end()) return false;
	const bool calm = IsLetter(*answer, 'c');
	keys->erase(answer);
	asking = false;
	Remember(kSettingCalm, calm ? "true" : "false");
	return calm;
}

std::optional<bool> I_PausedKeys(const std::vector<KeyCode>& keys, bool calm) {
	// Each press switches: two in one poll put it back as it was.
	const auto presses = std::count_if(keys.begin(), keys.end(), [](KeyCode key) { return IsLetter(key, 'c'); });
	if (presses % 2 == 0) return std::nullopt;
	asking = false;  // the note's question is answered too
	Remember(kSettingCalm, calm ? "false" : "true");
	return !calm;
}

void I_FinishPort() {
	if (windowScale) Remember(kSettingScale, std::to_string(*windowScale));
	windowScale.reset();
}

void I_PortEvents(const VideoEvents& events, bool padPause) {
	if (events.pause) pausedByHand = !pausedByHand;
	if (padPause) pausedByHand = !pausedByHand;
	if (events.focused) focused = *events.focused;
	if (events.screenshot) I_SaveScreenshot();
	if (events.fullscreen) Remember(kSettingFullscreen, *events.fullscreen ? "true" : "false");
	if (events.windowScale) windowScale = events.windowScale;
}

bool I_PortPaused() { return pausedByHand || (config.autoPause && !focused); }

PortView I_PortView(SteadyClock::time_point now, bool calm) {
	PortView view;
	view.paused = I_PortPaused();
	if (view.paused) view.pauseHint = PlayOn() + "C: calm presentation " + (calm ? "off" : "on");
	if (now - noteAt < kNoteShown) view.note = note;
	else if (asking) view.note = kCalmNote;
	return view;
}

std::string I_PortTitle(SteadyClock::time_point now) {
	std::string title = "BRAXOMEL";
	if (I_PortPaused()) title += " (paused)";
	if (!savedName.empty() && now - noteAt < kNoteShown) title += " - saved " + savedName;
	return title;
}

std::string I_PicturesFolder() {
	const char* homeVariable = std::getenv("HOME");
	const std::string home = homeVariable && homeVariable[0] ? homeVariable : "";
	const std::string configHome = I_ConfigHome();
	std::string text, why;
	if (!configHome.empty() && I_ReadTextFile(configHome + "user-dirs.dirs", 64 << 10, true, &text, &why) == TextRead::kRead) {
		const std::string desktops = PicturesDirLine(text, home);
		if (IsFolder(desktops)) return desktops;
	}
	if (!home.empty() && IsFolder(home + "/Pictures")) return home + "/Pictures";
	// By its name, so that what F12 says names it.
	std::error_code error;
	const std::filesystem::path here = std::filesystem::current_path(error);
	return error ? "." : here.string();
}
