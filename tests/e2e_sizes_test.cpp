// The six well sizes, run as the real program: the selection's black
// rectangle for each, then the well and the preview of that size in play,
// all on the title picture, which stays untouched everywhere else.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "screens/title_screen.h"
#include "test_support.h"

namespace {

using namespace e2e;

constexpr int kClock = 45296;

// The title picture for kClock, computed on the test machine: the title
// depends on nothing but the clock.
const Shot& TitlePicture() {
	static const Shot picture = [] {
		StartTestMachine(kClock, 35);
		TitleScreen();
		Shot shot;
		shot.png.width = kW;
		shot.png.height = kH;
		shot.png.pixels.assign(I_Screen(), I_Screen() + kW * kH);
		return shot;
	}();
	return picture;
}

constexpr Rect kFirstSize{120, 40, 199, 159};  // 16 x 24, selected on entry

std::string Line(int64_t frame, const std::string& key) { return std::to_string(frame) + " " + key + "\n"; }

// Frame 100 is the title's last boundary, before its picture is put on the
// screen; the selection's first pass puts it back with the first rectangle
// and shows it at 101. No frame shows the bare picture.
TEST(E2eSizesTitle, PictureAppearsWithTheFirstRectangle) {
	const std::string script = "clock " + std::to_string(kClock) + "\nend 102\n";
	const ProgramRun run = RunScript("e2e_sizes_title", script, {100, 101}, 400);
	EXPECT_EQ(run.status, 0) << run.errors;
	Shot texts, first;
	ASSERT_TRUE(LoadShot(run, 100, &texts));
	ASSERT_TRUE(LoadShot(run, 101, &first));

	// Still the texts and the finished bar on black.
	EXPECT_TRUE(AllZero(texts, {0, 199, 319, 199}));
	for (int x = 110; x <= 209; x++) EXPECT_NE(texts.At(x, 100), 0) << x;
	EXPECT_EQ(texts.At(210, 100), 0);

	EXPECT_TRUE(OutsideInRange(TitlePicture(), kNowhere, 2, 254));
	EXPECT_TRUE(AllZero(first, kFirstSize));
	EXPECT_TRUE(SameOutside(first, TitlePicture(), {kFirstSize}));
}

struct SizeCase {
	int rights;  // Right presses in the selection
	int w, h;
	Rect rect;   // the selection's rectangle, which the well covers in play
};

std::ostream& operator<<(std::ostream& out, const SizeCase& c) { return out << c.w << "x" << c.h; }

class E2eSizes : public ::testing::TestWithParam<SizeCase> {};

// Frames: the Rights from 103 on, one every other frame, show from the
// frame after each; Enter at 115 starts play, whose frame k reads the keys of
// boundary 114 + k. Two Rights and an x move and turn the J in row 1.
constexpr int64_t kSelectionShot = 113;
constexpr int64_t kEnter = 115;
constexpr int64_t kPlayShot = 123;  // after Right 118, Right 119, x 120
constexpr int64_t kEsc = 125;

TEST_P(E2eSizes, RectangleThenWellAndPreviewOnTheTitlePicture) {
	const SizeCase c = GetParam();
	std::string keys = "clock " + std::to_string(kClock) + "\n";
	for (int i = 0; i < c.rights; i++) keys += Line(103 + 2 * i, "Right");
	keys += Line(kEnter, "Enter") + Line(118, "Right") + Line(119, "Right") + Line(120, "x") + Line(kEsc, "Esc");
	const ProgramRun run =
	    RunScript("e2e_sizes_" + std::to_string(c.rights), keys, {kSelectionShot, kPlayShot}, 400);
	EXPECT_EQ(run.status, 0) << run.errors;
	EXPECT_EQ(run.LastFrame(), kEsc + 1);

	Shot selection, play;
	ASSERT_TRUE(LoadShot(run, kSelectionShot, &selection));
	ASSERT_TRUE(LoadShot(run, kPlayShot, &play));
	const Shot& title = TitlePicture();

	EXPECT_TRUE(AllZero(selection, c.rect));
	EXPECT_TRUE(SameOutside(selection, title, {c.rect}));

	// The well takes the selection's rectangle exactly.
	const Rect well = WellRect(c.w, c.h);
	EXPECT_EQ(well.left, c.rect.left);
	EXPECT_EQ(well.top, c.rect.top);
	EXPECT_EQ(well.right, c.rect.right);
	EXPECT_EQ(well.bottom, c.rect.bottom);
	EXPECT_TRUE(SameOutside(play, title, PlayAreas(c.w, c.h)));
	if (c.w == 8) {
		EXPECT_TRUE(AllZero(play, kCornerSquare));
	}

	// The J turned to .X../.XXX, two columns right of the centre, one row
	// down; everything else in the well empty.
	std::vector<std::string> expected(c.h, std::string(c.w, '.'));
	const int x = c.w / 2 + 2;
	expected[2][(x + 1) % c.w] = '#';
	for (int dx = 1; dx <= 3; dx++) expected[3][(x + dx) % c.w] = '#';
	EXPECT_EQ(WellCells(play, c.w, c.h), expected) << Art(WellCells(play, c.w, c.h));

	// The preview: some piece, in a 30 x 30 black square.
	const std::vector<std::string> preview = PreviewCells(play, c.w, c.h);
	bool known = false;
	for (int piece = 0; piece < 7; piece++) known = known || preview == PreviewOf(piece);
	EXPECT_TRUE(known) << Art(preview);
	const Rect p = PreviewPicture(c.w, c.h);
	const Rect square = PreviewSquare(c.w, c.h);
	EXPECT_EQ(p.left, well.left - 40);
	EXPECT_EQ(p.top, well.top);
	EXPECT_TRUE(AllZero(play, {square.left, square.top, square.right, p.top - 1}));
	EXPECT_TRUE(AllZero(play, {square.left, p.bottom + 1, square.right, square.bottom}));
	EXPECT_TRUE(AllZero(play, {square.left, p.top, p.left - 1, p.bottom}));
	EXPECT_TRUE(AllZero(play, {p.right + 1, p.top, square.right, p.bottom}));
}

INSTANTIATE_TEST_SUITE_P(, E2eSizes,
                         ::testing::Values(SizeCase{0, 16, 24, {120, 40, 199, 159}},
                                           SizeCase{1, 8, 24, {140, 40, 179, 159}},
                                           SizeCase{2, 16, 16, {120, 60, 199, 139}},
                                           SizeCase{3, 24, 24, {100, 40, 219, 159}},
                                           SizeCase{4, 32, 32, {80, 20, 239, 179}},
                                           SizeCase{5, 8, 16, {140, 60, 179, 139}}),
                         [](const ::testing::TestParamInfo<SizeCase>& param) {
	                         return std::to_string(param.param.w) + "x" + std::to_string(param.param.h);
                         });

}  // namespace
