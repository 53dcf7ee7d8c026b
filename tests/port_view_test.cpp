// What the port shows over the picture, and where F12 saves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "i_overlay.h"
#include "i_port.h"
#include "i_video.h"
#include "test_support.h"

namespace {

bool Inside(const OverlayRect& inner, const OverlayRect& outer) {
	return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
	       inner.y + inner.h <= outer.y + outer.h;
}

// Set field by field: GCC's Release build takes a braced PortView's unnamed
// temporaries for uninitialised strings.
PortView View(bool paused, const std::string& note, const std::string& pauseHint) {
	PortView view;
	view.paused = paused;
	view.note = note;
	view.pauseHint = pauseHint;
	return view;
}

TEST(OverlayShapes, NothingShowsOverAPlainView) { EXPECT_TRUE(I_OverlayShapes(PortView{}).empty()); }

TEST(OverlayShapes, PauseDarkensTheWholePictureUnderItsText) {
	const std::vector<OverlayShape> shapes = I_OverlayShapes(View(true, "", ""));
	ASSERT_EQ(shapes.size(), 1 + I_PausedText().size());
	EXPECT_EQ(shapes[0], (OverlayShape{{0, 0, kScreenW, kScreenH}, 0, 0, 0, 255 - kPausedBrightness}));
	for (size_t i = 1; i < shapes.size(); i++) EXPECT_EQ(shapes[i].rect, I_PausedText()[i - 1]);
}

// A note sits in a dark band along the bottom, its ink inside the band and
// the picture; a long one takes two lines and is cut, never past the edge.
TEST(OverlayShapes, ANoteStaysInItsBandAlongTheBottom) {
	const struct {
		std::string note;
		int lines;
	} cases[] = {
	    {"saved braxomel-20261221-054200-1.png", 1},
	    {std::string(kNoteColumns, 'W'), 1},
	    {std::string(kNoteColumns + 1, 'W'), 2},
	    {"cannot save braxomel-20261221-054200-1.png: Permission denied and much more besides", 2},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.note);
		const std::vector<OverlayShape> shapes = I_OverlayShapes(View(false, c.note, ""));
		ASSERT_GT(shapes.size(), 1u);
		const OverlayRect band = shapes[0].rect;
		EXPECT_EQ(band.y + band.h, kScreenH);
		EXPECT_EQ(band.w, kScreenW);
		EXPECT_LT(shapes[0].alpha, 255);
		int highest = kScreenH, lowest = 0;
		for (size_t i = 1; i < shapes.size(); i++) {
			EXPECT_TRUE(Inside(shapes[i].rect, band)) << i;
			highest = std::min(highest, shapes[i].rect.y);
			lowest = std::max(lowest, shapes[i].rect.y);
		}
		EXPECT_EQ((lowest - highest) / 10 + 1, c.lines);  // glyphs are 8 high, lines 10 apart
	}
}

// Under "PAUSED", each line of how to go on, in the middle of the picture.
TEST(OverlayShapes, ThePauseSaysHowToGoOnUnderItsText) {
	const std::vector<OverlayShape> shapes =
	    I_OverlayShapes(View(true, "", "Pause or P: play on\nC: calm presentation on"));
	const size_t hint = 1 + I_PausedText().size();
	ASSERT_GT(shapes.size(), hint);
	int pausedBottom = 0;
	for (const OverlayRect& rect : I_PausedText()) pausedBottom = std::max(pausedBottom, rect.y + rect.h);
	int top = kScreenH;
	for (size_t i = hint; i < shapes.size(); i++) top = std::min(top, shapes[i].rect.y);
	std::map<int, std::pair<int, int>> lines;  // each line, and its ink's left and right
	for (size_t i = hint; i < shapes.size(); i++) {
		const OverlayRect& r = shapes[i].rect;
		EXPECT_TRUE(Inside(r, {0, pausedBottom, kScreenW, kScreenH - pausedBottom})) << i;
		auto& [left, right] = lines.try_emplace((r.y - top) / 10, kScreenW, 0).first->second;
		left = std::min(left, r.x);
		right = std::max(right, r.x + r.w);
	}
	ASSERT_EQ(lines.size(), 2u);
	for (const auto& [line, ink] : lines) EXPECT_LE(std::abs(ink.first - (kScreenW - ink.second)), 8) << line;
}

// A note breaks between words: no line starts with a space or runs past the
// picture, and what does not fit two lines is cut.
TEST(OverlayShapes, ANoteBreaksBetweenWords) {
	const struct {
		std::string note;
		std::vector<std::string> lines;
	} cases[] = {
	    {kCalmNote, {"Flashing and flickering light. Press C", "for calm presentation, N to keep it."}},
	    {"saved braxomel-20261221-054200-1.png", {"saved braxomel-20261221-054200-1.png"}},
	    {std::string(40, 'W'), {std::string(38, 'W'), "WW"}},
	    {"cannot save braxomel-20261221-054200-1.png: Permission denied and much more besides",
	     {"cannot save", "braxomel-20261221-054200-1.png:..."}},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.note);
		EXPECT_EQ(I_NoteLines(c.note), c.lines);
	}
}

TEST(OverlayShapes, BlendingKeepsTheEnds) {
	EXPECT_EQ(I_Blend(200, 0, 0), 200);
	EXPECT_EQ(I_Blend(200, 10, 255), 10);
	EXPECT_EQ(I_Blend(255, 0, 255 - kPausedBrightness), 255 * kPausedBrightness / 255);
}

// The port's frame over a settings file of the test's own.
class PortKeys : public ::testing::Test {
protected:
	void Start(bool askCalm) {
		settings_ = TempDir("port_keys") + "/braxomel.conf";
		I_ResetPort({true, std::nullopt, settings_, "", PictureSize::k320x200, askCalm, VID_DefaultBindings()});
	}
	std::string Written() const { return ReadFileText(settings_); }
	std::string settings_;
};

KeyCode Typed(char c) { return {static_cast<uint8_t>(c), 0}; }
const KeyCode kRight{0, Scan::Right};

// The note on the flashing stays until C or N answers it; the other keys
// are the game's, and the answer is not.
TEST_F(PortKeys, TheCalmNoteWaitsForItsAnswer) {
	const struct {
		std::vector<KeyCode> keys, left;
		bool calm;
		const char* written;  // empty: nothing, the note still there
	} cases[] = {
	    {{Typed('x'), kRight}, {Typed('x'), kRight}, false, ""},
	    {{Typed('x'), Typed('c'), Typed('y')}, {Typed('x'), Typed('y')}, true, "calm = true\n"},
	    {{Typed('C')}, {}, true, "calm = true\n"},
	    {{kRight, Typed('N'), Typed('c')}, {kRight, Typed('c')}, false, "calm = false\n"},
	};
	for (const auto& c : cases) {
		Start(true);
		std::vector<KeyCode> keys = c.keys;
		for (int poll = 0; poll < 3 && keys == c.keys; poll++) EXPECT_EQ(I_AskCalm(&keys), c.calm);
		EXPECT_EQ(keys, c.left);
		EXPECT_EQ(Written(), c.written);
		EXPECT_EQ(I_PortView(SteadyClock::now(), false).note, *c.written ? "" : kCalmNote);
	}
	Start(false);
	std::vector<KeyCode> keys{Typed('c')};
	EXPECT_FALSE(I_AskCalm(&keys));
	EXPECT_EQ(keys.size(), 1u) << "no note asked: C is a key like another";
}

// While paused, the overlay says how to go on and what C does, and C
// switches calm and writes it; the game never sees the keys.
TEST_F(PortKeys, WhilePausedCSwitchesCalm) {
	Start(false);
	VideoEvents pause;
	pause.pause = true;
	I_PortEvents(pause, false);
	EXPECT_EQ(I_PortView({}, false).pauseHint, "Pause or P: play on\nC: calm presentation on");
	EXPECT_EQ(I_PortView({}, true).pauseHint, "Pause or P: play on\nC: calm presentation off");
	EXPECT_EQ(I_PausedKeys({Typed('x')}, false), std::nullopt);
	EXPECT_EQ(I_PausedKeys({Typed('c'), Typed('C')}, false), std::nullopt) << "twice puts it back";
	EXPECT_EQ(Written(), "");
	EXPECT_EQ(I_PausedKeys({Typed('c')}, false), true);
	EXPECT_EQ(Written(), "calm = true\n");
	EXPECT_EQ(I_PausedKeys({Typed('C')}, true), false);
	EXPECT_EQ(Written(), "calm = false\n");
	I_PortEvents(pause, false);
	EXPECT_EQ(I_PortView({}, false).pauseHint, "") << "nothing shows once it plays on";
}

// Sets and restores the variables the folder comes from.
class PicturesFolder : public ::testing::Test {
protected:
	static void Set(const char* name, const std::optional<std::string>& value) { ScopedEnvironment::Set(name, value); }
	ScopedEnvironment environment_{{"XDG_CONFIG_HOME", "HOME"}};
	std::string dir_ = TempDir("pictures_folder");
};

TEST_F(PicturesFolder, TheDesktopsOwnThenPicturesThenHere) {
	const std::string home = dir_ + "/home", config = dir_ + "/config";
	std::filesystem::create_directories(home + "/Bilder");
	std::filesystem::create_directories(config);
	const auto userDirs = [&](const std::string& text) { std::ofstream(config + "/user-dirs.dirs") << text; };
	Set("HOME", home);
	Set("XDG_CONFIG_HOME", config);

	userDirs("# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
	EXPECT_EQ(I_PicturesFolder(), home + "/Bilder");
	userDirs("XDG_PICTURES_DIR=\"" + home + "/Bilder\"\n");
	EXPECT_EQ(I_PicturesFolder(), home + "/Bilder");
	// A folder that is not there, or a line of another form, is passed over.
	userDirs("XDG_PICTURES_DIR=\"$HOME/Gone\"\n");
	const std::string here = std::filesystem::current_path().string();
	EXPECT_EQ(I_PicturesFolder(), here);
	std::filesystem::create_directories(home + "/Pictures");
	EXPECT_EQ(I_PicturesFolder(), home + "/Pictures");
	userDirs("XDG_PICTURES_DIR=Bilder\nXDG_PICTURES_DIR=\"relative\"\nXDG_PICTURES_DIR=\"\n");
	EXPECT_EQ(I_PicturesFolder(), home + "/Pictures");
	// Without a config folder of its own, the file is in ~/.config.
	Set("XDG_CONFIG_HOME", std::nullopt);
	std::filesystem::create_directories(home + "/.config");
	std::ofstream(home + "/.config/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
	EXPECT_EQ(I_PicturesFolder(), home + "/Bilder");
	Set("HOME", std::nullopt);
	EXPECT_EQ(I_PicturesFolder(), here);
}

}  // namespace
