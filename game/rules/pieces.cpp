// The seven pieces, each stored in four orientations already turned and
// placed in its 4 x 4 box, so that turning is a look-up and not a computation.
#include "rules/pieces.h"

#include <algorithm>

namespace {

// One mask per orientation: read as four hex digits, row 0 is the most
// significant digit, and within a digit 8 is column 0 and 1 is column 3.
// Orientation r + 1 is r turned a quarter turn clockwise.
constexpr int16_t kCatalogue[7][4] = {
	{0x4460, 0x0740, 0x0622, 0x02E0},  // L
	{0x2260, 0x0470, 0x0644, 0x0E20},  // J
	{0x0270, 0x0464, 0x0E40, 0x0262},  // T: orientation 3 sits a row low
	{0x0C60, 0x2640, 0x0630, 0x0264},  // Z
	{0x06C0, 0x4620, 0x0360, 0x0462},  // S
	{0x0F00, 0x2222, 0x00F0, 0x4444},  // bar
	{0x0660, 0x0660, 0x0660, 0x0660},  // square
};

}  // namespace

void InitPieces() {
	std::copy(&kCatalogue[0][0], &kCatalogue[0][0] + 28, &PieceMask[0][0]);
}

void DecodePiece(int16_t piece, int16_t orientation, CellGrid& cells) {
	const int mask = PieceMask[piece][orientation];
	// Every cell is written, so nothing of a previous piece survives.
	for (int y = 0; y < 4; y++)
		for (int x = 0; x < 4; x++)
			cells[x][y] = (mask & (1 << (15 - 4 * y - x))) != 0 ? 1 : 0;
}
