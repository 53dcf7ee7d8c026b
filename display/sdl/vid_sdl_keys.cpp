// The window library's keys by the names it gives them, and its modifier
// bits as the modifiers the shared rules tell apart.
#include "vid_sdl_keys.h"

namespace {

// SDL's own name of the key a binding names ("space" is "Space", "j" is
// "J"); empty for a name SDL has no key of.
std::string KeyNamed(const std::string& name) {
	const SDL_Keycode key = SDL_GetKeyFromName(name.c_str());
	return key == SDLK_UNKNOWN ? std::string() : SDL_GetKeyName(key);
}

KeyModifiers Modifiers(Uint16 mod) {
	return {(mod & KMOD_CTRL) != 0, (mod & KMOD_LALT) != 0, (mod & KMOD_RALT) != 0, (mod & KMOD_MODE) != 0,
	        (mod & KMOD_GUI) != 0};
}

}  // namespace

void VID_BindKeys(const std::vector<Binding>& bindings) { VID_BindKeyNames(bindings, KeyNamed); }

bool VID_KnowsKey(const std::string& name) { return SDL_GetKeyFromName(name.c_str()) != SDLK_UNKNOWN; }

KeyResult VID_TranslateKeyDown(SDL_Keycode keycode, Uint16 mod, bool repeat) {
	return VID_KeyDown(SDL_GetKeyName(keycode), Modifiers(mod), repeat);
}

void VID_TranslateText(const char* utf8, Uint16 mod, std::vector<KeyCode>* keys) {
	VID_KeyText(utf8, Modifiers(mod), keys);
}
