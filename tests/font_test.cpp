// The text glyphs: every printable character draws something of its own, and
// every other code draws an empty cell.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "i_font.h"

namespace {

bool IsBlank(const uint8_t* glyph) {
	for (int row = 0; row < 8; row++)
		if (glyph[row]) return false;
	return true;
}

std::string Shown(int code) { return "code " + std::to_string(code) + " '" + char(code) + "'"; }

TEST(FontGlyphs, PrintableCharactersHaveInkOfTheirOwn) {
	for (int a = 33; a <= 126; a++) {
		EXPECT_FALSE(IsBlank(I_Glyph(uint8_t(a)))) << Shown(a);
		for (int b = a + 1; b <= 126; b++)
			EXPECT_NE(std::memcmp(I_Glyph(uint8_t(a)), I_Glyph(uint8_t(b)), 8), 0)
			    << Shown(a) << " looks like " << Shown(b);
	}
}

TEST(FontGlyphs, SpaceAndCodesOutsideTheSetAreBlank) {
	EXPECT_TRUE(IsBlank(I_Glyph(' ')));
	for (const int code : {0, 31, 127, 200, 255}) EXPECT_TRUE(IsBlank(I_Glyph(uint8_t(code)))) << code;
	for (int code = 0; code < 256; code++) {
		if (code >= 32 && code <= 126) continue;
		EXPECT_TRUE(IsBlank(I_Glyph(uint8_t(code)))) << code;
	}
}

// Text is printed cell against cell, so a glyph that reaches into the last
// column or row would touch its neighbour; only the parts below the line may
// use the bottom row.
TEST(FontGlyphs, LastColumnBlankAndBottomRowOnlyForDescenders) {
	const std::string descenders = "gjpqy,;_";
	for (int code = 32; code <= 126; code++) {
		const uint8_t* glyph = I_Glyph(uint8_t(code));
		for (int row = 0; row < 8; row++) EXPECT_EQ(glyph[row] & 1, 0) << Shown(code) << " row " << row;
		const bool descends = descenders.find(char(code)) != std::string::npos;
		EXPECT_EQ(glyph[7] != 0, descends) << Shown(code);
	}
}

// Row 0 is the top and bit 7 the leftmost pixel: an 'L' has its upright on
// the left and its foot at the bottom.
TEST(FontGlyphs, RowsRunTopDownAndBitsLeftToRight) {
	const uint8_t* l = I_Glyph('L');
	EXPECT_NE(l[0] & 0x40, 0);  // the upright, near the left edge
	EXPECT_EQ(l[0] & 0x02, 0);  // nothing at the top right
	EXPECT_NE(l[6] & 0x02, 0);  // the foot reaches right at the bottom
	const uint8_t* underscore = I_Glyph('_');
	EXPECT_EQ(underscore[0], 0);
	EXPECT_NE(underscore[7], 0);
}

}  // namespace
