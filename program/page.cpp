// What the page (page/ and the display's glue, display/web/vid_web.js)
// calls in the program, all of it here: its input, its picture and
// geometry, F12 after a run, its settings and keys checked and written as
// the settings file takes them, the links, the clips' settings, the
// viewer's speeds and the bench=1 measurement. Strings handed back stay
// valid until the next call of the same function.
#include <emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "command_line.h"
#include "i_bindings.h"
#include "i_export.h"
#include "i_link.h"
#include "i_port.h"
#include "i_settings.h"
#include "i_system.h"
#include "i_viewer.h"
#include "options.h"
#include "play_frame.h"
#include "vid_web.h"
#include "vid_window.h"

namespace {

// Emscripten's C library starts with a umask that takes every permission
// from a new file (0777), so the page could not read back what the program
// writes whole (F12's pictures): the program starts as a shell would.
[[maybe_unused]] const mode_t kStartMask = umask(022);

struct InputKind {
	std::string_view name;
	PageInput::Kind kind;
};

constexpr InputKind kInputs[] = {
    {"key", PageInput::kKey},           {"touch", PageInput::kTouch},
    {"play-pause", PageInput::kPlayPause}, {"speed", PageInput::kSpeed},
    {"take-over", PageInput::kTakeOver}, {"seek", PageInput::kSeek},
    {"focus", PageInput::kFocus},       {"fullscreen", PageInput::kFullscreen},
    {"calm", PageInput::kCalm},         {"quit", PageInput::kQuit},
};

// Text as a JSON string.
std::string Json(std::string_view text) {
	std::string out = "\"";
	for (const char c : text) {
		if (c == '"' || c == '\\') out += '\\';
		if (static_cast<unsigned char>(c) < 32) out += ' ';
		else out += c;
	}
	return out + "\"";
}

const Option* SettingNamed(std::string_view name) {
	for (const Option& option : Options())
		if (option.setting && !option.family && name == option.setting) return &option;
	return nullptr;
}

// The settings file the page writes for a run, made setting by setting.
struct SettingsFile {
	CommandLine taken;  // what the reader made of the settings so far
	std::string text;
};
std::optional<SettingsFile> settingsFile;

// The words of mods, blank-separated, each setting its flag of input's.
void ReadWords(std::string_view mods, PageInput* input, bool* page) {
	BrowserKey& key = input->key;
	const struct {
		std::string_view word;
		bool* flag;
	} kWords[] = {{"shift", &key.shift}, {"ctrl", &key.ctrl}, {"alt", &key.alt},   {"altgraph", &key.altGraph},
	              {"meta", &key.meta},   {"repeat", &key.repeat}, {"on", &input->on}, {"page", page}};
	while (!mods.empty()) {
		const size_t blank = std::min(mods.find(' '), mods.size());
		for (const auto& known : kWords)
			if (mods.substr(0, blank) == known.word) *known.flag = true;
		mods.remove_prefix(std::min(blank + 1, mods.size()));
	}
}

}  // namespace

extern "C" {

// The page's input, all of it through here, kind by its name: a key press
// (its KeyboardEvent's key and code, the character the layout gives the
// key by itself, and in mods the words "shift", "ctrl", "alt", "altgraph",
// "meta" and "repeat" as they hold, and "page" while a control of the
// page's has the keys); a touch key held or let go (its control's settings
// name in key, "on" in mods while held); the viewer's controls, the tab's
// visibility, fullscreen, calm and the run's end (value, 1 for on). Gives
// what the page is to do: 0 nothing, 1 nothing more (the browser's own
// action gives way), 2 switch fullscreen, 3 save the picture itself.
EMSCRIPTEN_KEEPALIVE int web_input(const char* kind, const char* key, const char* code, const char* base,
                                   const char* mods, double value) {
	PageInput input{};
	const InputKind* known = nullptr;
	for (const InputKind& each : kInputs)
		if (each.name == kind) known = &each;
	if (!known) return 0;
	input.kind = known->kind;
	input.key.key = key;
	input.key.code = code;
	input.key.base = base;
	bool page = false;
	ReadWords(mods, &input, &page);
	input.forGame = !page;
	input.control = key;
	input.on = input.on || value != 0;
	input.value = value;
	return static_cast<int>(VID_WebInput(input));
}

// The picture at the browser's refresh: 320 x 200 RGBA.
EMSCRIPTEN_KEEPALIVE const uint32_t* braxomel_web_compose() { return VID_WebCompose(); }

// The picture's place in a stage of width x height device pixels (out:
// six ints, as VID_WebFit gives them); 0 when the stage has no area.
EMSCRIPTEN_KEEPALIVE int web_fit(int width, int height, int squarePixels, int* out) {
	return VID_WebFit(width, height, squarePixels != 0, out);
}

// F12 once the run has ended: the last picture it showed, saved as F12
// saves (and named on standard output as F12 names it).
EMSCRIPTEN_KEEPALIVE void braxomel_page_screenshot() {
	const uint8_t* pixels = nullptr;
	const DacEntry* palette = nullptr;
	VID_WebGamePicture(&pixels, &palette);
	I_SaveScreenshotOf(pixels, palette);
}

// The viewer's speeds by name, slowest first, a line each.
EMSCRIPTEN_KEEPALIVE const char* braxomel_viewer_speeds() {
	static std::string names;
	names.clear();
	for (int speed = 0; speed < kViewerSpeeds; speed++) names += std::string(I_ViewerSpeedName(speed)) + "\n";
	return names.c_str();
}

// A setting as the program's table of options has it, for the page's
// settings panel: {"name", "form" ("flag", "number" or "choice"), "low" and
// "high" (a number's range), "choices" (a choice's values), "default",
// "means" (a flag: what its option alone says, false for --no-auto-pause),
// "option" (its option's name, or ""), "help"}; "null" for none of that
// name.
EMSCRIPTEN_KEEPALIVE const char* braxomel_setting_form(const char* name) {
	static std::string json;
	const Option* option = SettingNamed(name);
	if (!option) return "null";
	std::string choices;
	// A value of a few words split by "|" is one of them.
	const std::string_view value = option->value ? option->value : "";
	const bool choice = option->form == Form::kText && value.find('|') != std::string_view::npos;
	for (std::string_view rest = choice ? value : ""; !rest.empty();) {
		const size_t bar = rest.find('|');
		choices += (choices.empty() ? "" : ",") + Json(rest.substr(0, bar));
		rest = bar == std::string_view::npos ? "" : rest.substr(bar + 1);
	}
	const char* form = option->form == Form::kFlag     ? "flag"
	                   : option->form == Form::kNumber ? "number"
	                   : choice                        ? "choice"
	                                                   : "text";
	json = "{\"name\":" + Json(option->setting) + ",\"form\":\"" + form + "\",\"low\":" + std::to_string(option->low) +
	       ",\"high\":" + std::to_string(option->high) + ",\"choices\":[" + choices + "],\"default\":" +
	       Json(option->byDefault ? option->byDefault : "") + ",\"means\":" + (option->optionMeans ? "true" : "false") +
	       ",\"option\":" + Json(option->name ? option->name : "") + ",\"help\":" + Json(option->help) + "}";
	return json.c_str();
}

// The settings file the page writes for a run (and the keys panel's and
// the settings panel's checks), a setting at a time, from a file with none:
// each value is taken as the settings file's reader takes it, in order
// (a key bound already is refused for another control), and must stand as
// one line that reads back as itself. Gives why a setting is refused, the
// file then without it; "" when it is taken.
EMSCRIPTEN_KEEPALIVE void braxomel_settings_begin() {
	settingsFile.emplace();
	settingsFile->taken.knowsKey = VID_Window().knowsKey;
}

EMSCRIPTEN_KEEPALIVE const char* braxomel_settings_add(const char* name, const char* value) {
	static std::string why;
	why.clear();
	std::string updated;
	if (I_SettingInText(settingsFile->text, name, value, &updated, &why) &&
	    TakeSetting(&settingsFile->taken, name, value, &why))
		settingsFile->text = updated;
	return why.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* braxomel_settings_text() { return settingsFile->text.c_str(); }

// Each control by its settings' name and its default names, a line each:
// "left=Left, pad:dpleft".
EMSCRIPTEN_KEEPALIVE const char* braxomel_default_keys() {
	static std::string lines;
	lines.clear();
	for (int i = 0; i < kControls; i++) {
		const auto control = static_cast<Control>(i);
		lines += VID_ControlName(control);
		lines += '=';
		lines += I_BindingNames(VID_DefaultBindings(), control);
		lines += '\n';
	}
	return lines.c_str();
}

// The fragment of a link to the recording of size bytes at text.
EMSCRIPTEN_KEEPALIVE const char* braxomel_link_fragment(const char* text, int size) {
	static std::string fragment;
	fragment = I_LinkFragment(std::string_view(text, static_cast<size_t>(size)));
	return fragment.c_str();
}

// The encoder's settings for a clip at fps, JSON (i_export_web.cpp).
EMSCRIPTEN_KEEPALIVE const char* braxomel_clip_settings(int fps) {
	static std::string json;
	json = I_ClipSettingsJson(std::clamp(fps, kMinFps, kMaxFps));
	return json.c_str();
}

// The page's bench=1: BM_PlayFrame32x32's frame (play_frame.h), timed in
// the browser: microseconds per frame over frames frames on a fresh
// machine. The page calls it once per run and takes the median.
EMSCRIPTEN_KEEPALIVE double braxomel_bench_play_frame(int frames) {
	StartPlayFrameBench();
	const double start = emscripten_get_now();
	for (int i = 0; i < frames; i++) PlayFrameBenchStep();
	const double elapsed = emscripten_get_now() - start;
	I_StopMachine();
	return elapsed * 1000.0 / frames;
}
}
