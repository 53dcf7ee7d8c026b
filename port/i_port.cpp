#include "i_port.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "i_png.h"
#include "i_settings.h"

namespace {

constexpr auto kSavedShown = std::chrono::seconds(2);

PortConfig config;
bool pausedByHand = false;
bool focused = true;
int screenshotNumber = 0;
std::string savedName;
SteadyClock::time_point savedAt;

// The picture as the game shows it, never the port's overlay, to a new
// file named by the time of day.
void SaveScreenshot() {
	char stamp[32];
	const std::time_t now = std::time(nullptr);
	std::tm local{};
	localtime_r(&now, &local);
	std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
	std::string name, path;
	do {
		name = std::string("braxomel-") + stamp + "-" + std::to_string(++screenshotNumber) + ".png";
		path = config.shotDir + "/" + name;
	} while (access(path.c_str(), F_OK) == 0);
	std::string error;
	if (!I_WritePng(path, I_Screen(), I_DacTable(), &error)) {
		std::fprintf(stderr, "braxomel: %s\n", error.c_str());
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
	savedAt = SteadyClock::now();
}

// A setting never stops the game: a file that cannot be written is said
// and the game goes on.
void RememberFullscreen(bool on) {
	if (!config.settingsPath) return;
	std::string error;
	if (!I_WriteSetting(*config.settingsPath, kSettingFullscreen, on ? "true" : "false", config.newSettingsText, &error))
		std::fprintf(stderr, "braxomel: %s\n", error.c_str());
}

}  // namespace

void I_ResetPort(const PortConfig& newConfig) {
	config = newConfig;
	pausedByHand = false;
	focused = true;
	savedName.clear();
}

void I_PortEvents(const VideoEvents& events, bool padPause) {
	if (events.pause) pausedByHand = !pausedByHand;
	if (padPause) pausedByHand = !pausedByHand;
	if (events.focused) focused = *events.focused;
	if (events.screenshot) SaveScreenshot();
	if (events.fullscreen) RememberFullscreen(*events.fullscreen);
}

bool I_PortPaused() { return pausedByHand || (config.autoPause && !focused); }

PortView I_PortView() { return PortView{I_PortPaused()}; }

std::string I_PortTitle(SteadyClock::time_point now) {
	std::string title = "BRAXOMEL";
	if (I_PortPaused()) title += " (paused)";
	if (!savedName.empty() && now - savedAt < kSavedShown) title += " - saved " + savedName;
	return title;
}
