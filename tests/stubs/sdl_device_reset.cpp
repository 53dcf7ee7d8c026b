// Loaded before SDL (LD_PRELOAD) into the program under test: a graphics
// device that is reset while the game runs, after which textures cannot be
// made. BRAXOMEL_STUB_RESET_AT_POLL=N sends the reset with the Nth look at
// the events; BRAXOMEL_STUB_TEXTURES_FAIL=N makes the N texture creations
// after it fail (all of them when it is "all").
#include <SDL.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

namespace {

long Setting(const char* name, long otherwise) {
	const char* value = std::getenv(name);
	if (!value) return otherwise;
	return std::strcmp(value, "all") == 0 ? -1 : std::atol(value);
}

long polls = 0;
bool reset = false;
long failuresLeft = 0;

template <class F>
F Next(const char* name) {
	return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int SDL_PollEvent(SDL_Event* event) {
	static const auto next = Next<int (*)(SDL_Event*)>("SDL_PollEvent");
	static const long resetAt = Setting("BRAXOMEL_STUB_RESET_AT_POLL", 0);
	if (!reset && resetAt > 0 && ++polls >= resetAt) {
		reset = true;
		failuresLeft = Setting("BRAXOMEL_STUB_TEXTURES_FAIL", -1);
		if (event) {
			std::memset(event, 0, sizeof *event);
			event->type = SDL_RENDER_DEVICE_RESET;
		}
		return 1;
	}
	return next(event);
}

extern "C" SDL_Texture* SDL_CreateTexture(SDL_Renderer* renderer, Uint32 format, int access, int w, int h) {
	static const auto next = Next<SDL_Texture* (*)(SDL_Renderer*, Uint32, int, int, int)>("SDL_CreateTexture");
	if (reset && failuresLeft != 0) {
		if (failuresLeft > 0) failuresLeft--;
		SDL_SetError("the device has no memory for textures");
		return nullptr;
	}
	return next(renderer, format, access, w, h);
}
