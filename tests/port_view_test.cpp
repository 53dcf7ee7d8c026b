// What the port shows over the picture, and where F12 saves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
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

TEST(OverlayShapes, NothingShowsOverAPlainView) { EXPECT_TRUE(I_OverlayShapes(PortView{}).empty()); }

TEST(OverlayShapes, PauseDarkensTheWholePictureUnderItsText) {
	const std::vector<OverlayShape> shapes = I_OverlayShapes(PortView{true, "", {}, {}});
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
		const std::vector<OverlayShape> shapes = I_OverlayShapes(PortView{false, c.note, {}, {}});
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

TEST(OverlayShapes, BlendingKeepsTheEnds) {
	EXPECT_EQ(I_Blend(200, 0, 0), 200);
	EXPECT_EQ(I_Blend(200, 10, 255), 10);
	EXPECT_EQ(I_Blend(255, 0, 255 - kPausedBrightness), 255 * kPausedBrightness / 255);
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
