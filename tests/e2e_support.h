// Helpers for the end-to-end tests: they run the real program headless from a
// key script and look at the pictures its --shot options wrote.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <utility>
#include <string>
#include <vector>

#include "test_support.h"

namespace e2e {

constexpr int kW = 320, kH = 200;
constexpr int kCell = 5;  // pixels per well cell

// Both corners included.
struct Rect {
	int left, top, right, bottom;
	bool Contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

inline std::ostream& operator<<(std::ostream& out, const Rect& r) {
	return out << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}

// Where a well of w x h cells lies on the play screen.
inline Rect WellRect(int w, int h) {
	const int left = 160 - kCell * w / 2, top = 100 - kCell * h / 2;
	return {left, top, left + kCell * w - 1, top + kCell * h - 1};
}
// The 20 x 20 preview picture, 40 pixels left of the well, level with its top.
inline Rect PreviewPicture(int w, int h) {
	const Rect well = WellRect(w, h);
	return {well.left - 40, well.top, well.left - 21, well.top + 19};
}
// The black square around it.
inline Rect PreviewSquare(int w, int h) {
	const Rect p = PreviewPicture(w, h);
	return {p.left - 5, p.top - 5, p.right + 5, p.bottom + 5};
}
// A rectangle that holds no screen pixel.
constexpr Rect kNowhere{-1, -1, -1, -1};
// Play also blacks out this corner square, but only for wells 8 cells wide.
constexpr Rect kCornerSquare{0, 0, 19, 19};

// The screen parts that play draws on for a well of w x h cells.
inline std::vector<Rect> PlayAreas(int w, int h) {
	std::vector<Rect> areas{WellRect(w, h), PreviewSquare(w, h)};
	if (w == 8) areas.push_back(kCornerSquare);
	return areas;
}

struct Shot {
	PngPicture png;
	uint8_t At(int x, int y) const { return png.pixels[y * kW + x]; }
	// A palette entry's component back in the 6-bit form the game wrote.
	int Dac(int index, int component) const { return png.palette[index * 3 + component] >> 2; }
};

inline std::string WriteFile(const std::string& path, const std::string& text) {
	std::ofstream(path) << text;
	return path;
}

// One run of the program: a script, shots at frames, and what it said.
struct ProgramRun {
	std::string dir;
	std::vector<int64_t> shotFrames;
	int status = -1;
	std::string errors;
	int64_t endFrame = -1;  // the end line of the run's own recording

	std::string ShotPath(int64_t frame) const { return dir + "/shot" + std::to_string(frame) + ".png"; }
	std::string RecordingPath() const { return dir + "/recording.txt"; }
	// The last frame boundary the run passed: an end inside a frame's own
	// work is recorded as the boundary after it.
	int64_t LastFrame() const { return endFrame - 1; }
};

inline ProgramRun RunScript(const std::string& name, const std::string& script, std::vector<int64_t> shotFrames,
                     int64_t maxFrames) {
	ProgramRun run;
	run.dir = TempDir(name);
	run.shotFrames = std::move(shotFrames);
	const std::string scriptPath = WriteFile(run.dir + "/keys.txt", script);
	std::vector<std::string> args{"--headless", "--script", scriptPath, "--max-frames", std::to_string(maxFrames),
	                              "--record", run.RecordingPath()};
	for (const int64_t frame : run.shotFrames) {
		args.push_back("--shot");
		args.push_back(std::to_string(frame) + ":" + run.ShotPath(frame));
	}
	run.status = RunProgram(args, &run.errors);
	std::ifstream recording(run.RecordingPath());
	for (std::string line; std::getline(recording, line);)
		if (line.rfind("end ", 0) == 0) run.endFrame = std::stoll(line.substr(4));
	return run;
}

// Loads a shot, failing the test when it is missing or not 320 x 200 indexed.
inline ::testing::AssertionResult LoadShot(const ProgramRun& run, int64_t frame, Shot* shot) {
	if (!ReadPng(run.ShotPath(frame), &shot->png))
		return ::testing::AssertionFailure() << "no shot at frame " << frame << "; the program said: " << run.errors;
	if (shot->png.width != kW || shot->png.height != kH || shot->png.pixels.size() != size_t(kW * kH) ||
	    shot->png.palette.size() != 256 * 3)
		return ::testing::AssertionFailure() << "shot at frame " << frame << " is not a 320 x 200 picture of 256 colours";
	return ::testing::AssertionSuccess();
}

// Every pixel of the rectangle has colour `colour`.
inline ::testing::AssertionResult AllColour(const Shot& shot, const Rect& r, uint8_t colour) {
	for (int y = r.top; y <= r.bottom; y++)
		for (int x = r.left; x <= r.right; x++)
			if (shot.At(x, y) != colour)
				return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") of " << r << " is "
				                                     << int(shot.At(x, y)) << ", not " << int(colour);
	return ::testing::AssertionSuccess();
}
inline ::testing::AssertionResult AllZero(const Shot& shot, const Rect& r) { return AllColour(shot, r, 0); }

// Every pixel outside the excluded rectangles equals the reference picture.
inline ::testing::AssertionResult SameOutside(const Shot& shot, const Shot& reference,
                                              const std::vector<Rect>& excluded) {
	for (int y = 0; y < kH; y++)
		for (int x = 0; x < kW; x++) {
			bool skip = false;
			for (const Rect& r : excluded) skip = skip || r.Contains(x, y);
			if (!skip && shot.At(x, y) != reference.At(x, y))
				return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") is " << int(shot.At(x, y))
				                                     << ", the reference has " << int(reference.At(x, y));
		}
	return ::testing::AssertionSuccess();
}

// Every pixel outside the rectangle lies in lo..hi.
inline ::testing::AssertionResult OutsideInRange(const Shot& shot, const Rect& r, int lo, int hi) {
	for (int y = 0; y < kH; y++)
		for (int x = 0; x < kW; x++)
			if (!r.Contains(x, y) && (shot.At(x, y) < lo || shot.At(x, y) > hi))
				return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") outside " << r << " is "
				                                     << int(shot.At(x, y));
	return ::testing::AssertionSuccess();
}

// A block of cells read from the picture, one text row per cell row: '.' a
// cell whose 25 pixels are all 0, '#' one whose pixels are all in lo..hi,
// '?' anything else. The origin is the block's top-left pixel.
inline std::vector<std::string> ReadCells(const Shot& shot, int originX, int originY, int columns, int rows,
                                          int lo, int hi) {
	std::vector<std::string> art(rows, std::string(columns, '?'));
	for (int cy = 0; cy < rows; cy++)
		for (int cx = 0; cx < columns; cx++) {
			int zeros = 0, inRange = 0;
			for (int y = 0; y < kCell; y++)
				for (int x = 0; x < kCell; x++) {
					const int v = shot.At(originX + cx * kCell + x, originY + cy * kCell + y);
					zeros += v == 0;
					inRange += v >= lo && v <= hi;
				}
			if (zeros == kCell * kCell) art[cy][cx] = '.';
			else if (inRange == kCell * kCell) art[cy][cx] = '#';
		}
	return art;
}

// Colours that any well cell may show: settled cells 32..95, the falling
// piece 24..167.
constexpr int kWellLo = 24, kWellHi = 167;
// Preview pixels are 32..95.
constexpr int kPreviewLo = 32, kPreviewHi = 95;

inline std::vector<std::string> WellCells(const Shot& shot, int w, int h) {
	const Rect well = WellRect(w, h);
	return ReadCells(shot, well.left, well.top, w, h, kWellLo, kWellHi);
}
inline std::vector<std::string> PreviewCells(const Shot& shot, int w, int h) {
	const Rect p = PreviewPicture(w, h);
	return ReadCells(shot, p.left, p.top, 4, 4, kPreviewLo, kPreviewHi);
}

// Rows of art for messages.
inline std::string Art(const std::vector<std::string>& rows) {
	std::string text = "\n";
	for (const std::string& row : rows) text += row + "\n";
	return text;
}

// An empty well of w x h cells with some rows drawn in, counted from the top.
inline std::vector<std::string> WellArt(int w, int h, std::initializer_list<std::pair<int, const char*>> rows) {
	std::vector<std::string> art(h, std::string(w, '.'));
	for (const auto& [row, text] : rows) art[row] = text;
	return art;
}

// The next piece's 4 x 4 box as the preview shows it, in orientation 0.
inline const std::vector<std::string>& PreviewOf(int piece) {
	static const std::vector<std::vector<std::string>> shapes{
	    {".#..", ".#..", ".##.", "...."},  // L
	    {"..#.", "..#.", ".##.", "...."},  // J
	    {"....", "..#.", ".###", "...."},  // T
	    {"....", "##..", ".##.", "...."},  // Z
	    {"....", ".##.", "##..", "...."},  // S
	    {"....", "####", "....", "...."},  // bar
	    {"....", ".##.", ".##.", "...."},  // square
	};
	return shapes.at(piece);
}

}  // namespace e2e
