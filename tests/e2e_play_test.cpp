// A short scripted game in the 8 x 16 well, run as the real program: the
// first piece turned and pushed left over the seam, then two bars that fill
// the bottom row with it, the row cleared, and Esc. The shots are checked for
// what a player would see.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_support.h"
#include "i_script.h"
#include "rules/game_state.h"
#include "main_sequence.h"
#include "test_support.h"

namespace {

using namespace e2e;

constexpr int kWellW = 8, kWellH = 16;
constexpr int kJ = 1, kBar = 5;

// Frame boundaries of the plan. Left and Enter wait at frame 0, so the first
// pass of the selection picks 8 x 16 and the second starts play: play frame k
// reads the keys of boundary 100 + k, and its effect is in the picture from
// boundary 102 + k on. Gravity steps in play frame 1 and then about every 36
// frames (frames ~136 and ~172), never during a run of Downs.
constexpr int64_t kSelectionShot = 101;
constexpr int64_t kSpawnShot = 103;     // the J at column 4, row 1
constexpr int64_t kTurnedShot = 107;    // after x at 105
constexpr int64_t kSeamShot = 114;      // after six Lefts, 107..112: column 6
constexpr int64_t kFirstBarShot = 134;  // the J has settled, the bar moved left
constexpr int64_t kUprightShot = 157;   // the second bar turned upright
constexpr int64_t kClearedShot = 215;   // the flash is over
constexpr int64_t kEscFrame = 217;

std::string Line(int64_t frame, const std::string& key) { return std::to_string(frame) + " " + key + "\n"; }

std::string Keys() {
	std::string keys = Line(0, "Left") + Line(0, "Enter");
	// The J: turned to .X../.XXX, then left from column 4 past 0 to 6, where
	// its cells lie in columns 7, 0 and 1; dropped with 12 Downs, the 13th
	// settles it in the bottom two rows.
	keys += Line(105, "x");
	for (int64_t f = 107; f <= 112; f++) keys += Line(f, "Left");
	for (int64_t f = 117; f <= 129; f++) keys += Line(f, "Down");
	// The first bar to columns 2..5; gravity takes it to row 1 first.
	keys += Line(131, "Left") + Line(132, "Left");
	for (int64_t f = 141; f <= 154; f++) keys += Line(f, "Down");
	// The second bar upright in column 6, the last hole of the bottom row.
	keys += Line(155, "x");
	for (int64_t f = 156; f <= 168; f++) keys += Line(f, "Down");
	keys += Line(kEscFrame, "Esc");
	return keys;
}

std::string Script(int clock) { return "clock " + std::to_string(clock) + "\n" + Keys(); }

// The first piece is always the J (it is drawn before the generator is
// seeded); the next two come from the clock. Tries clocks in turn, in the
// program's own code, until the second and third pieces are bars: by frame
// 130 the J has settled, the second piece falls and the third waits.
int ClockBringingTwoBars() {
	for (int clock = 36000; clock < 36600; clock++) {
		MachineConfig config;
		config.headless = true;
		std::string error;
		if (!I_ParseScript(Script(clock), &config.script.emplace(), &error)) return -1;
		config.startClock = config.script->clock;
		config.maxFrames = 130;
		StartTestMachine(config, false);
		RunUntilEnd(MainSequence);
		if (CurPiece == kBar && NextPiece == kBar) return clock;
	}
	return -1;
}

struct PlayedGame {
	int clock = -1;
	ProgramRun run;
};

const PlayedGame& Game() {
	static const PlayedGame game = [] {
		PlayedGame g;
		g.clock = ClockBringingTwoBars();
		if (g.clock < 0) return g;
		g.run = RunScript("e2e_play", Script(g.clock),
		                  {kSelectionShot, kSpawnShot, kTurnedShot, kSeamShot, kFirstBarShot, kUprightShot,
		                   kClearedShot},
		                  400);
		return g;
	}();
	return game;
}

class E2ePlay : public ::testing::Test {
protected:
	void SetUp() override { ASSERT_GE(Game().clock, 0) << "no clock in range brings two bars after the J"; }
	const ProgramRun& played() const { return Game().run; }
	void Load(int64_t frame, Shot* shot) const { ASSERT_TRUE(LoadShot(played(), frame, shot)); }
	std::vector<std::string> Cells(int64_t frame) const {
		Shot shot;
		EXPECT_TRUE(LoadShot(played(), frame, &shot));
		return shot.png.pixels.empty() ? std::vector<std::string>{} : WellCells(shot, kWellW, kWellH);
	}
};

// The selection's rectangle is the well's area; the title picture lies
// everywhere around it, and play puts only the well, the preview square and
// (for this width) the corner square on top of it.
TEST_F(E2ePlay, WellAndPreviewLieOnTheTitlePicture) {
	Shot selection, play;
	Load(kSelectionShot, &selection);
	Load(kSpawnShot, &play);
	const Rect well = WellRect(kWellW, kWellH);
	ASSERT_EQ(well.left, 140);
	ASSERT_EQ(well.top, 60);
	EXPECT_TRUE(AllZero(selection, well));
	EXPECT_TRUE(OutsideInRange(selection, well, 2, 254));

	EXPECT_TRUE(SameOutside(play, selection, PlayAreas(kWellW, kWellH)));
	EXPECT_TRUE(AllZero(play, kCornerSquare));
	// The rectangle just around the well is still the picture.
	const Rect ring{well.left - 1, well.top - 1, well.right + 1, well.bottom + 1};
	for (int x = ring.left; x <= ring.right; x++) {
		EXPECT_GE(play.At(x, ring.top), 2) << x;
		EXPECT_GE(play.At(x, ring.bottom), 2) << x;
	}
	for (int y = ring.top; y <= ring.bottom; y++) {
		EXPECT_GE(play.At(ring.left, y), 2) << y;
		EXPECT_GE(play.At(ring.right, y), 2) << y;
	}
	// Empty cells are colour 0; only the J, in its first orientation at
	// column 4 and one row down, is drawn.
	EXPECT_EQ(WellCells(play, kWellW, kWellH),
	          WellArt(kWellW, kWellH, {{1, "......#."}, {2, "......#."}, {3, ".....##."}}))
	    << Art(WellCells(play, kWellW, kWellH));

	// The waiting bar in the preview, 40 pixels left of the well, in a black
	// square with a 5-pixel margin.
	const Rect preview = PreviewPicture(kWellW, kWellH);
	EXPECT_EQ(preview.left, 100);
	EXPECT_EQ(preview.top, 60);
	EXPECT_EQ(PreviewCells(play, kWellW, kWellH), PreviewOf(kBar)) << Art(PreviewCells(play, kWellW, kWellH));
	const Rect square = PreviewSquare(kWellW, kWellH);
	EXPECT_TRUE(AllZero(play, {square.left, square.top, square.right, preview.top - 1}));
	EXPECT_TRUE(AllZero(play, {square.left, preview.bottom + 1, square.right, square.bottom}));
	EXPECT_TRUE(AllZero(play, {square.left, preview.top, preview.left - 1, preview.bottom}));
	EXPECT_TRUE(AllZero(play, {preview.right + 1, preview.top, square.right, preview.bottom}));
}

TEST_F(E2ePlay, TurnedPieceIsDrawnOnBothEdgesAcrossTheSeam) {
	EXPECT_EQ(Cells(kTurnedShot), WellArt(kWellW, kWellH, {{2, ".....#.."}, {3, ".....###"}}))
	    << Art(Cells(kTurnedShot));
	const std::vector<std::string> seam = Cells(kSeamShot);
	EXPECT_EQ(seam, WellArt(kWellW, kWellH, {{2, ".......#"}, {3, "##.....#"}})) << Art(seam);

	// The same as pixels: in the piece's bottom row both the well's first
	// and its last pixel columns belong to the piece.
	Shot shot;
	Load(kSeamShot, &shot);
	const Rect well = WellRect(kWellW, kWellH);
	const int y = well.top + 3 * kCell + 2;
	EXPECT_GE(shot.At(well.left, y), kWellLo);
	EXPECT_GE(shot.At(well.right, y), kWellLo);
	EXPECT_EQ(shot.At(well.left - 1 + 3 * kCell, y), 0);  // column 2 is empty
}

TEST_F(E2ePlay, PiecesSettleWhereTheyWereDropped) {
	// The J lies in the bottom rows across the seam; the first bar hangs at
	// row 1 over columns 2..5 and the next piece shown is a bar again.
	Shot shot;
	Load(kFirstBarShot, &shot);
	EXPECT_EQ(WellCells(shot, kWellW, kWellH),
	          WellArt(kWellW, kWellH, {{1, "..####.."}, {14, ".......#"}, {15, "##.....#"}}))
	    << Art(WellCells(shot, kWellW, kWellH));
	EXPECT_EQ(PreviewCells(shot, kWellW, kWellH), PreviewOf(kBar));

	// The second bar, turned upright over the one hole left in the bottom row.
	EXPECT_EQ(Cells(kUprightShot),
	          WellArt(kWellW, kWellH,
	                  {{0, "......#."}, {1, "......#."}, {2, "......#."}, {3, "......#."},
	                   {14, ".......#"}, {15, "######.#"}}))
	    << Art(Cells(kUprightShot));
}

TEST_F(E2ePlay, FullRowIsRemovedAndTheCellsAboveMoveDown) {
	const std::vector<std::string> cells = Cells(kClearedShot);
	ASSERT_EQ(cells.size(), size_t(kWellH));
	// Before: row 15 full, row 14 columns 6 and 7, rows 12 and 13 column 6.
	const std::vector<std::string> bottom(cells.begin() + 4, cells.end());
	std::vector<std::string> expected(12, "........");
	expected[9] = "......#.";
	expected[10] = "......#.";
	expected[11] = "......##";
	EXPECT_EQ(bottom, expected) << Art(cells);
	// The fourth piece has come in at the top.
	int top = 0;
	for (int row = 0; row < 4; row++)
		for (const char c : cells[row]) top += c == '#';
	EXPECT_EQ(top, 4) << Art(cells);
}

TEST_F(E2ePlay, EscEndsTheProgramWithStatusZero) {
	EXPECT_EQ(played().status, 0) << played().errors;
	// The frame that reads Esc still ends in its boundary; nothing comes after.
	EXPECT_EQ(played().LastFrame(), kEscFrame + 1);
}

}  // namespace
