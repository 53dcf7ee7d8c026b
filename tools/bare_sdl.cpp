// A bare SDL2 program for comparing CPU use with the game's window: it only
// fills a 320 x 200 streaming texture, stretches it over the window and
// presents it, at a given window size and frame rate, paced by sleeping
// (no vsync), as the game's machine paces itself. It asks SDL for what the
// game's window asks for (an accelerated renderer, an opaque texture in the
// renderer's own format, software drawing straight to the window), so that
// the two differ only in the game's own work. It keeps SDL's choice of
// renderer, or the one SDL_RENDER_DRIVER names; the game passes over a
// graphics library that only emulates a card, so SDL_RENDER_DRIVER=software
// compares the two on the same renderer there.
//
//   bare_sdl WIDTH HEIGHT FPS SECONDS
//
// At the end it prints the frames shown and the CPU time used.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

namespace {

constexpr int kScreenW = 320;
constexpr int kScreenH = 200;

bool ReadArgument(const char* text, int low, int high, int* value) {
	char* end = nullptr;
	const long v = std::strtol(text, &end, 10);
	if (end == text || *end != '\0' || v < low || v > high) return false;
	*value = static_cast<int>(v);
	return true;
}

// A picture that changes every frame, so every upload is real work.
void FillPicture(std::vector<uint32_t>* pixels, int frame) {
	for (int y = 0; y < kScreenH; y++)
		for (int x = 0; x < kScreenW; x++) {
			const auto r = static_cast<uint32_t>((x + frame) & 0xFF);
			const auto g = static_cast<uint32_t>((y * 2 + frame) & 0xFF);
			const auto b = static_cast<uint32_t>((x ^ y) & 0xFF);
			(*pixels)[y * kScreenW + x] = 0xFF000000u | r << 16 | g << 8 | b;
		}
}

}  // namespace

int main(int argc, char** argv) {
	int width = 0, height = 0, fps = 0, seconds = 0;
	if (argc != 5 || !ReadArgument(argv[1], 1, 16384, &width) ||
	    !ReadArgument(argv[2], 1, 16384, &height) || !ReadArgument(argv[3], 1, 1000, &fps) ||
	    !ReadArgument(argv[4], 1, 86400, &seconds)) {
		std::fprintf(stderr, "usage: bare_sdl WIDTH HEIGHT FPS SECONDS\n");
		return 2;
	}
	SDL_SetMainReady();
	SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
	SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
	if (SDL_Init(SDL_INIT_VIDEO) != 0) {
		std::fprintf(stderr, "bare_sdl: %s\n", SDL_GetError());
		return 1;
	}
	SDL_Window* window = SDL_CreateWindow("bare_sdl", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
	                                      width, height,
	                                      SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
	SDL_Renderer* renderer =
	    window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
	if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, 0);
	SDL_RendererInfo info{};
	Uint32 format = SDL_PIXELFORMAT_ARGB8888;
	if (renderer && SDL_GetRendererInfo(renderer, &info) == 0 && info.num_texture_formats > 0 &&
	    (info.texture_formats[0] == SDL_PIXELFORMAT_ARGB8888 ||
	     info.texture_formats[0] == SDL_PIXELFORMAT_RGB888))
		format = info.texture_formats[0];
	SDL_Texture* texture = nullptr;
	if (renderer)
		texture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, kScreenW, kScreenH);
	if (!texture) {
		std::fprintf(stderr, "bare_sdl: %s\n", SDL_GetError());
		SDL_Quit();
		return 1;
	}
	SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
	// An ARGB texture blends by default; the picture is opaque.
	SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);

	std::vector<uint32_t> pixels(kScreenW * kScreenH);
	const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
	    std::chrono::duration<double>(1.0 / fps));
	const auto start = std::chrono::steady_clock::now();
	const auto stop = start + std::chrono::seconds(seconds);
	const std::clock_t cpuStart = std::clock();
	auto due = start;
	int frames = 0;
	bool quit = false;
	while (!quit && std::chrono::steady_clock::now() < stop) {
		SDL_Event event;
		while (SDL_PollEvent(&event))
			if (event.type == SDL_QUIT) quit = true;
		FillPicture(&pixels, frames);
		SDL_UpdateTexture(texture, nullptr, pixels.data(), kScreenW * 4);
		SDL_RenderClear(renderer);
		SDL_RenderCopy(renderer, texture, nullptr, nullptr);
		SDL_RenderPresent(renderer);
		frames++;
		due += period;
		std::this_thread::sleep_until(due);
	}
	const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
	const double wall =
	    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	std::printf("frames %d in %.2f s, CPU %.2f s (%.1f %%), renderer %s\n", frames, wall, cpu,
	            100.0 * cpu / wall, info.name ? info.name : "?");

	SDL_DestroyTexture(texture);
	SDL_DestroyRenderer(renderer);
	SDL_DestroyWindow(window);
	SDL_Quit();
	return 0;
}
