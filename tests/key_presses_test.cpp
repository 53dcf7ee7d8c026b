// One key translation for both displays: the presses of key_presses.txt,
// each as the window hears it (SDL's key code, modifiers and the text
// event after it) and as the page does (the browser's key, code and
// modifiers), give the same keys, the ones the table says, with the same
// bindings. The page's browser test types the same presses into the page.
#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "i_bindings.h"
#include "i_script.h"
#include "i_text.h"
#include "vid_sdl_keys.h"
#include "vid_web_keys.h"

namespace {

struct Press {
	std::string what;
	std::string sdlKey, sdlMods, sdlText;
	std::string key, code, base, mods;
	std::string gives;
};

std::vector<std::string> Split(const std::string& text, char by) {
	std::vector<std::string> parts;
	std::istringstream in(text);
	for (std::string part; std::getline(in, part, by);) parts.push_back(std::string(I_Trimmed(part)));
	if (!text.empty() && text.back() == by) parts.emplace_back();
	return parts;
}

// The table's presses, and its key_ lines as bindings.
std::vector<Press> ReadPresses(KeyBindings* bindings) {
	std::ifstream file(BRAXOMEL_SOURCE_DIR "/tests/key_presses.txt");
	EXPECT_TRUE(file) << "tests/key_presses.txt";
	std::vector<Press> presses;
	for (std::string line; std::getline(file, line);) {
		if (line.empty() || line[0] == '#') continue;
		if (line.rfind("key_", 0) == 0) {
			const size_t equals = line.find('=');
			std::string why;
			EXPECT_TRUE(I_ReadBinding(bindings, I_Trimmed(line.substr(4, equals - 4)), I_Trimmed(line.substr(equals + 1)),
			                          nullptr, &why))
			    << why;
			continue;
		}
		const std::vector<std::string> f = Split(line, '|');
		EXPECT_EQ(f.size(), 9u) << line;
		if (f.size() == 9) presses.push_back({f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8]});
	}
	return presses;
}

bool Has(const std::string& mods, const char* name) {
	for (const std::string& mod : Split(mods, '+'))
		if (mod == name) return true;
	return false;
}

Uint16 SdlMods(const std::string& mods) {
	static const std::map<std::string, Uint16> kBits = {
	    {"lshift", KMOD_LSHIFT}, {"rshift", KMOD_RSHIFT}, {"lctrl", KMOD_LCTRL}, {"rctrl", KMOD_RCTRL},
	    {"lalt", KMOD_LALT},     {"ralt", KMOD_RALT},     {"mode", KMOD_MODE},   {"lgui", KMOD_LGUI},
	    {"num", KMOD_NUM},       {"caps", KMOD_CAPS},     {"repeat", 0}};
	Uint16 bits = 0;
	for (const std::string& mod : Split(mods, '+')) {
		EXPECT_TRUE(kBits.count(mod)) << mod;
		if (kBits.count(mod)) bits |= kBits.at(mod);
	}
	return bits;
}

// The window's press, then its text, as its event loop takes them
// (vid_sdl.cpp): a keypad key waits to see whether the press typed a digit
// instead, and a bound key's text is dropped.
std::vector<KeyCode> InTheWindow(const Press& press) {
	std::vector<KeyCode> keys;
	const Uint16 mod = SdlMods(press.sdlMods);
	const SDL_Keycode keycode = SDL_GetKeyFromName(press.sdlKey.c_str());
	EXPECT_NE(keycode, SDLK_UNKNOWN) << press.sdlKey;
	const KeyResult result = VID_TranslateKeyDown(keycode, mod, Has(press.sdlMods, "repeat"));
	if (result.action == KeyAction::GameKey && !(result.yieldsToText && !press.sdlText.empty()))
		keys.push_back(result.key);
	if (!press.sdlText.empty() && !result.ownsText) VID_TranslateText(press.sdlText.c_str(), mod, &keys);
	return keys;
}

std::vector<KeyCode> InThePage(const Press& press) {
	BrowserKey key{press.key, press.code, press.base};
	key.shift = Has(press.mods, "shift");
	key.ctrl = Has(press.mods, "ctrl");
	key.alt = Has(press.mods, "alt");
	key.altGraph = Has(press.mods, "altgraph");
	key.meta = Has(press.mods, "meta");
	key.repeat = Has(press.mods, "repeat");
	std::vector<KeyCode> keys;
	VID_BrowserKeyPress(key, &keys);
	return keys;
}

std::string Names(const std::vector<KeyCode>& keys) {
	std::string names;
	for (const KeyCode& key : keys) {
		if (!names.empty()) names += ' ';
		names += I_KeyName(key);
	}
	return names;
}

TEST(KeyPresses, TheWindowAndThePageGiveTheSameKeys) {
	KeyBindings bindings;
	const std::vector<Press> presses = ReadPresses(&bindings);
	ASSERT_GE(presses.size(), 20u);
	VID_BindKeys(bindings.bindings);
	for (const Press& press : presses) EXPECT_EQ(Names(InTheWindow(press)), press.gives) << "the window: " << press.what;
	VID_BindKeyNames(bindings.bindings, VID_BrowserKeyNamed);
	for (const Press& press : presses) EXPECT_EQ(Names(InThePage(press)), press.gives) << "the page: " << press.what;
	VID_BindKeys(VID_DefaultBindings());
}

// Each binding means the same key to both: the window's name of it, in
// whatever case the player wrote it, where the browser has such a key.
TEST(KeyPresses, BindingsNameTheSameKeys) {
	const char* names[] = {"j", "J", "space", "Return", "keypad 4", "Keypad Enter", "f12", "F24", "left",
	                       "Escape", "PageDown", "#", "3", "Left Shift", "Pause", "Backspace", "Tab"};
	for (const char* name : names) {
		SCOPED_TRACE(name);
		ASSERT_TRUE(VID_KnowsKey(name));
		EXPECT_EQ(VID_BrowserKeyNamed(name), SDL_GetKeyName(SDL_GetKeyFromName(name)));
	}
	for (const char* name : {"", "Jj", "pad:a", "Lefty", "F0", "F25", " "})
		EXPECT_EQ(VID_BrowserKeyNamed(name), "") << name;
}

// Keys the browser names otherwise, by what the window calls them.
TEST(KeyPresses, TheBrowsersKeysByTheWindowsNames) {
	const struct {
		BrowserKey key;
		const char* name;
	} cases[] = {
	    {{"ArrowUp", "ArrowUp"}, "Up"},          {{"Enter", "Enter"}, "Return"},
	    {{"Enter", "NumpadEnter"}, "Keypad Enter"}, {{" ", "Space", " "}, "Space"},
	    {{"Escape", "Escape"}, "Escape"},         {{"8", "Numpad8"}, "Keypad 8"},
	    {{"ArrowUp", "Numpad8"}, "Keypad 8"},     {{"Delete", "NumpadDecimal"}, "Keypad ."},
	    {{"F12", "F12"}, "F12"},                  {{"F13", "F13"}, "F13"},
	    {{"a", "KeyQ", "a"}, "A"},                {{"Shift", "ShiftRight"}, "Right Shift"},
	    {{"Dead", "BracketLeft"}, ""},            {{"Unidentified", ""}, ""},
	    {{"MediaPlayPause", "MediaPlayPause"}, ""},
	};
	for (const auto& c : cases) EXPECT_EQ(VID_BrowserKeyName(c.key), c.name) << c.key.key << " " << c.key.code;
}

}  // namespace
