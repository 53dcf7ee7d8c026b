// The game's screen, palette, keyboard, clock and random services, on the
// stand-in PC (machine/) and its run (port/).
#include "screen_services.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "i_clock.h"
#include "i_font.h"
#include "i_keyboard.h"
#include "i_random.h"
#include "i_system.h"
#include "i_video.h"

// Used by PlotPoint and the text; lines and boxes take their colour as an argument and leave this
// alone.
static int16_t drawingColour = 15;

// --- image blocks -------------------------------------------------------

uint8_t* ImagePixels(Image& image) { return reinterpret_cast<uint8_t*>(image.data() + 2); }
const uint8_t* ImagePixels(const Image& image) {
	return reinterpret_cast<const uint8_t*>(image.data() + 2);
}
// The header is read as unsigned because 4096 pixels or more make 32768 bits or more, negative in
// an int16_t.
int16_t ImageWidth(const Image& image) {
	return static_cast<int16_t>(static_cast<uint16_t>(image[0]) / 8);
}
int16_t ImageHeight(const Image& image) { return image[1]; }

// The last index is inclusive. A whole screen needs 2 header elements and 64000 / 2 = 32000 for
// pixels; index 32002 gives one to spare.
void CreateImage(Image& image, int32_t lastIndex) { image.assign(lastIndex + 1, 0); }

void CaptureWholeScreen(Image& image) {
	CreateImage(image, kScreenImageLastIndex);
	CaptureImage(0, 0, kScreenW - 1, kScreenH - 1, image);
}

// --- the screen ---------------------------------------------------------

static bool OnScreen(int x, int y) { return x >= 0 && x < kScreenW && y >= 0 && y < kScreenH; }

// Drops points outside the screen, so callers need not clip. It does not mark the screen changed;
// each caller does that once, after its last pixel.
static void SetPixel(int x, int y, int16_t colour) {
	if (OnScreen(x, y)) I_Screen()[y * kScreenW + x] = static_cast<uint8_t>(colour);
}

// Does nothing when the mode is already on, so the picture and the drawing colour survive a second
// call.
void SetGraphicsMode() {
	if (I_InGraphicsMode()) return;
	I_EnterGraphicsMode();
	drawingColour = 15;
}

void ClearScreen() {
	std::memset(I_Screen(), 0, kScreenW * kScreenH);
	I_MarkScreenChanged();
}

void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour) {
	// Bresenham, both end points included.
	int x = x1, y = y1;
	// dy is kept negative so that one error term serves both axes. From (0,0) to (3,1), dx = 3, dy
	// = -1 and err starts at 2; the points are (0,0), (1,0), (2,1), (3,1).
	const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
	const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
	int err = dx + dy;
	for (;;) {
		SetPixel(x, y, colour);
		// Tested after plotting, so a line whose ends coincide still draws its one pixel.
		if (x == x2 && y == y2) break;
		const int e2 = 2 * err;
		if (e2 >= dy) {
			err += dy;
			x += sx;
		}
		if (e2 <= dx) {
			err += dx;
			y += sy;
		}
	}
	I_MarkScreenChanged();
}

void DrawBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour) {
	DrawLine(x1, y1, x2, y1, colour);
	DrawLine(x1, y2, x2, y2, colour);
	DrawLine(x1, y1, x1, y2, colour);
	DrawLine(x2, y1, x2, y2, colour);
}

void FillBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour) {
	// Corners may come in either order. Clipping x from 310 to 400 leaves 310 to 319, ten bytes a
	// row; a box wholly outside ends with left > right or top > bottom and must return before
	// memset gets a bad length.
	const int left = std::max<int>(std::min(x1, x2), 0);
	const int right = std::min<int>(std::max(x1, x2), kScreenW - 1);
	const int top = std::max<int>(std::min(y1, y2), 0);
	const int bottom = std::min<int>(std::max(y1, y2), kScreenH - 1);
	if (left > right || top > bottom) return;
	for (int y = top; y <= bottom; y++)
		std::memset(I_Screen() + y * kScreenW + left, static_cast<uint8_t>(colour), right - left + 1);
	I_MarkScreenChanged();
}

void PlotPoint(int16_t x, int16_t y) {
	SetPixel(x, y, drawingColour);
	I_MarkScreenChanged();
}

void CaptureImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, Image& image) {
	const int left = std::min(x1, x2), top = std::min(y1, y2);
	const int width = std::abs(x2 - x1) + 1, height = std::abs(y2 - y1) + 1;
	// A block too small for the rectangle grows rather than being overrun.
	const size_t needed = 2 + (static_cast<size_t>(width) * height + 1) / 2;
	if (image.size() < needed) image.resize(needed, 0);
	image[0] = static_cast<int16_t>(width * 8);
	image[1] = static_cast<int16_t>(height);
	uint8_t* out = ImagePixels(image);
	for (int y = 0; y < height; y++)
		for (int x = 0; x < width; x++) {
			// Parts of the rectangle beyond the screen are stored as colour 0, so the block keeps
			// the full size asked for.
			const int sx = left + x, sy = top + y;
			*out++ = OnScreen(sx, sy) ? I_Screen()[sy * kScreenW + sx] : 0;
		}
}

void PutImage(int16_t x, int16_t y, const Image& image) {
	if (image.size() < 2) return;
	const int width = ImageWidth(image), height = ImageHeight(image);
	// The header must not promise more pixels than the block holds, or the copy below would read
	// past its end.
	if (width <= 0 || height <= 0 || image.size() < 2 + (static_cast<size_t>(width) * height + 1) / 2)
		return;
	const uint8_t* in = ImagePixels(image);
	// Clips left and right once for all rows. With x = -3 and width 8, left is 0 and right 5: each
	// row skips 3 source bytes and copies 5. Colour 0 is copied like the rest, so nothing shows
	// through.
	const int left = std::max<int>(x, 0), right = std::min<int>(x + width, kScreenW);
	if (left < right)
		for (int row = 0; row < height; row++) {
			const int sy = y + row;
			if (sy < 0 || sy >= kScreenH) continue;
			std::memcpy(I_Screen() + sy * kScreenW + left, in + row * width + (left - x), right - left);
		}
	I_MarkScreenChanged();
}

// --- text ---------------------------------------------------------------

void SetTextColour(int16_t colour) { drawingColour = colour; }

int16_t DrawingColour() { return drawingColour; }

// Rows and columns count from 1, so (1, 1) starts at pixel (0, 0) and (25, 40) at (312, 192). The
// high bit of a glyph byte is its leftmost pixel; clear bits paint colour 0 over what was there.
static void DrawGlyph(int16_t row, int16_t column, uint8_t ch) {
	const uint8_t* glyph = I_Glyph(ch);
	const int left = 8 * (column - 1), top = 8 * (row - 1);
	for (int y = 0; y < 8; y++)
		for (int x = 0; x < 8; x++)
			SetPixel(left + x, top + y, (glyph[y] & (0x80 >> x)) ? drawingColour : 0);
}

// Text does not wrap: characters past column 40 fall outside the screen and are dropped pixel by
// pixel.
void PrintAt(int16_t row, int16_t column, const std::string& text) {
	for (size_t i = 0; i < text.size(); i++)
		DrawGlyph(row, static_cast<int16_t>(column + i), static_cast<uint8_t>(text[i]));
	I_MarkScreenChanged();
}

// --- keyboard, clock, random, end ----------------------------------------

std::string PollKey() {
	KeyCode key;
	if (!I_PopKey(&key)) return std::string();
	// Built from a list of two characters, since a C string would end at the leading 0.
	if (key.ch == 0) return std::string{'\0', static_cast<char>(key.scan)};
	return std::string(1, static_cast<char>(key.ch));
}

float Clock() { return static_cast<float>(I_ClockNow()); }

double ClockSeenFrom(double reference) {
	double now = static_cast<double>(Clock());
	// With reference 86390 and a reading of 5, 5 is below 43190, so 86405 is returned and 15
	// seconds have passed. A reading only slightly below the reference stays as it is.
	if (now < reference - 43200.0) now += 86400.0;
	return now;
}

float Random() { return I_Random(); }

int16_t RandomBelow(int16_t n) {
	return static_cast<int16_t>(std::floor(static_cast<double>(I_Random()) * n));
}

void SeedRandom(double seed) { I_SeedRandom(seed); }

void Terminate() { I_Terminate(0); }

// --- the colour table -----------------------------------------------------

void ReadDac(int16_t& index, int16_t& red, int16_t& green, int16_t& blue) {
	// The index wraps to 0..255, so 256 reads entry 0; the caller's variable is not changed.
	const DacEntry entry = I_GetDac(index & 255);
	red = entry.r;
	green = entry.g;
	blue = entry.b;
}

void WriteDac(int16_t& index, int16_t& red, int16_t& green, int16_t& blue) {
	I_SetDac(index & 255, red & 255, green & 255, blue & 255);
}

// --- time passing ---------------------------------------------------------

void WaitFrame() { I_FrameBoundary(); }

// One empty pass of the fade's counting loop took about 3.4 microseconds on
// the machines the game was made for.
void BusyLoop(int32_t passes) { I_BusyTime(passes * 3.4e-6); }
