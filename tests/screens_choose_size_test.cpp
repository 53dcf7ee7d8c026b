// The well-size selection: the ring of sizes, the keys, the rectangle shown
// while it waits, and the picture and palette it leaves behind.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "i_clock.h"
#include "i_keyboard.h"
#include "i_system.h"
#include "i_video.h"
#include "rules/game_state.h"
#include "screens/choose_size.h"
#include "test_support.h"

namespace {

constexpr KeyCode kLeft{0, Scan::Left};
constexpr KeyCode kRight{0, Scan::Right};
constexpr KeyCode kEnter{13, 0};

struct Rect {
	int left, top, right, bottom;
};

// The six sizes in ring order, with the rectangle each takes on the screen.
struct RingEntry {
	int16_t w, h;
	Rect rect;
};
const RingEntry kRing[] = {
	{16, 24, {120, 40, 199, 159}}, {8, 24, {140, 40, 179, 159}},  {16, 16, {120, 60, 199, 139}},
	{24, 24, {100, 40, 219, 159}}, {32, 32, {80, 20, 239, 179}}, {8, 16, {140, 60, 179, 139}},
};

using Screen = std::vector<uint8_t>;
using Palette = std::vector<DacEntry>;

Screen CurrentScreen() { return Screen(I_Screen(), I_Screen() + kScreenW * kScreenH); }
Palette CurrentPalette() { return Palette(I_DacTable(), I_DacTable() + 256); }

// A picture with no black pixel, so the rectangle shows wherever it is.
Screen PaintBackground() {
	for (int y = 0; y < kScreenH; y++)
		for (int x = 0; x < kScreenW; x++) I_Screen()[y * kScreenW + x] = uint8_t(2 + (x * 7 + y * 3) % 250);
	I_MarkScreenChanged();
	return CurrentScreen();
}

void ExpectSamePalette(const Palette& before) {
	const Palette after = CurrentPalette();
	for (int i = 0; i < 256; i++) {
		EXPECT_EQ(after[i].r, before[i].r) << "entry " << i;
		EXPECT_EQ(after[i].g, before[i].g) << "entry " << i;
		EXPECT_EQ(after[i].b, before[i].b) << "entry " << i;
	}
}

int CountDifferences(const Screen& a, const Screen& b) {
	int n = 0;
	for (size_t i = 0; i < a.size(); i++) n += a[i] != b[i];
	return n;
}

// The background with one black rectangle on it.
Screen WithRectangle(Screen picture, const Rect& r) {
	for (int y = r.top; y <= r.bottom; y++)
		for (int x = r.left; x <= r.right; x++) picture[y * kScreenW + x] = 0;
	return picture;
}

class ChooseSizeTest : public ::testing::Test {
protected:
	void Start(const std::vector<ScriptKey>& keys = {}, int64_t maxFrames = -1) {
		MachineConfig cfg;
		cfg.headless = true;
		cfg.startClock = 1000;
		cfg.script.emplace().keys = keys;
		if (maxFrames >= 0) cfg.maxFrames = maxFrames;
		StartTestMachine(cfg);
		background = PaintBackground();
		I_SetDac(77, 1, 2, 3);  // a palette that is not the default one
		palette = CurrentPalette();
	}

	Screen background;
	Palette palette;
};

// ---- Keys typed before the selection starts ----------------------------------

struct TypedCase {
	const char* name;
	std::vector<KeyCode> keys;
	int ringIndex;
	int64_t frames;  // one per pass that did not confirm
};

void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.name; }

class ChooseSizeTyped : public ChooseSizeTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(ChooseSizeTyped, ConfirmsTheSizeReachedAndRestoresThePicture) {
	Start();
	for (const KeyCode& key : GetParam().keys) ASSERT_TRUE(I_PushKey(key));
	ASSERT_EQ(RunUntilEnd(ChooseSize), -1);
	const RingEntry& expected = kRing[GetParam().ringIndex];
	EXPECT_EQ(WellW, expected.w);
	EXPECT_EQ(WellH, expected.h);
	EXPECT_EQ(I_FrameCount(), GetParam().frames);
	EXPECT_EQ(I_KeysWaiting(), 0);
	EXPECT_EQ(CountDifferences(background, CurrentScreen()), 0);
	ExpectSamePalette(palette);
}

std::vector<KeyCode> Rights(int n, KeyCode last = kEnter) {
	std::vector<KeyCode> keys(n, kRight);
	keys.push_back(last);
	return keys;
}

INSTANTIATE_TEST_SUITE_P(
    SizeKeys, ChooseSizeTyped,
    ::testing::Values(
        TypedCase{"EnterAtOnce", {kEnter}, 0, 0},
        TypedCase{"SpaceAtOnce", {{' ', 0}}, 0, 0},
        TypedCase{"RightThenEnter", {kRight, kEnter}, 1, 1},
        TypedCase{"TwoRights", Rights(2), 2, 2},
        TypedCase{"ThreeRights", Rights(3), 3, 3},
        TypedCase{"FourRights", Rights(4), 4, 4},
        TypedCase{"FiveRights", Rights(5, {' ', 0}), 5, 5},
        TypedCase{"SixRightsComeBack", Rights(6), 0, 6},
        TypedCase{"LeftWrapsToTheLast", {kLeft, kEnter}, 5, 1},
        TypedCase{"RightWrapsToTheFirst", {kLeft, kRight, kEnter}, 0, 2},
        TypedCase{"LeftUndoesRight", {kRight, kRight, kLeft, kEnter}, 1, 3},
        TypedCase{"OtherKeysChangeNothing",
                  {{'a', 0}, {'A', 0}, {27, 0}, {0, Scan::Up}, {0, Scan::Down}, {0, Scan::F1},
                   {0, Scan::Home}, {'\t', 0}, kEnter},
                  0, 8},
        TypedCase{"OtherKeysAroundAnArrow", {{'z', 0}, kRight, {27, 0}, kEnter}, 1, 3}),
    [](const ::testing::TestParamInfo<TypedCase>& param) { return std::string(param.param.name); });

TEST_F(ChooseSizeTest, KeysAfterTheConfirmingOneStayWaiting) {
	Start();
	ASSERT_TRUE(I_PushKey(kEnter));
	ASSERT_TRUE(I_PushKey(kRight));
	ASSERT_EQ(RunUntilEnd(ChooseSize), -1);
	EXPECT_EQ(WellW, 16);
	EXPECT_EQ(WellH, 24);
	EXPECT_EQ(I_KeysWaiting(), 1);
}

// ---- Keys that arrive while it waits -------------------------------------------

TEST_F(ChooseSizeTest, ALaterEnterReturnsWithoutAnIdleFrame) {
	Start({{3, kRight}, {6, kEnter}});
	ASSERT_EQ(RunUntilEnd(ChooseSize), -1);
	EXPECT_EQ(WellW, 8);
	EXPECT_EQ(WellH, 24);
	// Enter came in at boundary 6 and was handled in the pass right after it.
	EXPECT_EQ(I_FrameCount(), 6);
	EXPECT_EQ(CountDifferences(background, CurrentScreen()), 0);
	ExpectSamePalette(palette);
}

struct WaitingCase {
	std::vector<KeyCode> keys;  // one a frame from frame 1 on
	int ringIndex;
};

void PrintTo(const WaitingCase& c, std::ostream* os) {
	*os << c.keys.size() << " keys, size " << c.ringIndex;
}

class ChooseSizeWaiting : public ChooseSizeTest, public ::testing::WithParamInterface<WaitingCase> {};

TEST_P(ChooseSizeWaiting, ShowsExactlyOneRectangleOfTheSelectedSize) {
	std::vector<ScriptKey> script;
	for (size_t i = 0; i < GetParam().keys.size(); i++)
		script.push_back({int64_t(i + 1), GetParam().keys[i]});
	// Two quiet frames after the last key, then the frame limit stops the wait.
	Start(script, int64_t(script.size()) + 2);
	ASSERT_EQ(RunUntilEnd(ChooseSize), 3);
	const RingEntry& expected = kRing[GetParam().ringIndex];
	EXPECT_EQ(WellW, expected.w);
	EXPECT_EQ(WellH, expected.h);
	const Screen wanted = WithRectangle(background, expected.rect);
	EXPECT_EQ(CountDifferences(wanted, CurrentScreen()), 0);
	ExpectSamePalette(palette);
}

INSTANTIATE_TEST_SUITE_P(
    SizeRectangles, ChooseSizeWaiting,
    ::testing::Values(WaitingCase{{}, 0}, WaitingCase{{kRight}, 1}, WaitingCase{{kRight, kRight}, 2},
                      WaitingCase{{kRight, kRight, kRight}, 3},
                      WaitingCase{{kRight, kRight, kRight, kRight}, 4},
                      // Past the largest: nothing of it stays.
                      WaitingCase{{kRight, kRight, kRight, kRight, kRight}, 5},
                      WaitingCase{{kRight, kRight, kRight, kRight, kRight, kRight}, 0},
                      WaitingCase{{kLeft}, 5}, WaitingCase{{kLeft, kLeft}, 4},
                      WaitingCase{{{'x', 0}, {27, 0}}, 0}));

}  // namespace
