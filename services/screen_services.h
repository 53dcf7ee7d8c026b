// The services the game is written against: the screen, the colour table,
// the keyboard, the clock and random numbers of the 320 x 200, 256-colour PC.
// Every other directory reaches the machine only through this header.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// An image block: element 0 is the width in bits (8 x pixels), element 1 the
// height, then one palette-index byte per pixel, row by row from the top.
using Image = std::vector<int16_t>;

// The pixel bytes of a block (they start at element 2).
uint8_t* ImagePixels(Image& image);
const uint8_t* ImagePixels(const Image& image);
int16_t ImageWidth(const Image& image);   // in pixels
int16_t ImageHeight(const Image& image);

// A block of n elements, each 0 (index range 0 .. lastIndex).
void CreateImage(Image& image, int32_t lastIndex);

// The whole 320 x 200 screen's block: 32,003 elements.
constexpr int32_t kScreenImageLastIndex = 32002;
// Creates that block and captures the whole screen into it.
void CaptureWholeScreen(Image& image);

void SetGraphicsMode();
void ClearScreen();
void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour);
void DrawBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour);
void FillBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour);
void PlotPoint(int16_t x, int16_t y);
void CaptureImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, Image& image);
void PutImage(int16_t x, int16_t y, const Image& image);
void SetTextColour(int16_t colour);
void PrintAt(int16_t row, int16_t column, const std::string& text);

// "" when no key waits; one character for an ordinary key; character 0 then
// the scan code for an extended key.
std::string PollKey();

// Keys as PollKey gives them.
inline const std::string KeyLeft{'\0', '\x4b'};   // extended, scan code 75
inline const std::string KeyRight{'\0', '\x4d'};  // extended, scan code 77
inline const std::string KeyUp{'\0', '\x48'};     // extended, scan code 72
inline const std::string KeyDown{'\0', '\x50'};   // extended, scan code 80
inline const std::string KeyEnter{'\r'};
inline const std::string KeyEsc{'\x1b'};
inline const std::string KeySpace{' '};

float Clock();
// The clock as seen from a stored reading: a reading more than 12 hours
// below the reference is taken as the next day (the clock fell back to 0 at
// midnight), so waits and timers that span midnight still end.
double ClockSeenFrom(double reference);
float Random();
// A random integer from 0 to n - 1: floor(Random() x n).
int16_t RandomBelow(int16_t n);
void SeedRandom(double seed);
[[noreturn]] void Terminate();

void ReadDac(int16_t& index, int16_t& red, int16_t& green, int16_t& blue);
void WriteDac(int16_t& index, int16_t& red, int16_t& green, int16_t& blue);

// A point where the program waits for the display: the picture is shown and
// the next frame begins.
void WaitFrame();
// Game time spent counting: passes of an empty loop of the fade's delay.
void BusyLoop(int32_t passes);

// The current drawing colour (15 on entering the mode).
int16_t DrawingColour();
