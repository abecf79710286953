// Start-up runs in its fixed order: fonts while still in text mode, then
// the screen, the title (waiting for a key), the settings, the main screen
// with the menu bar, the tip of the day, and the main loop.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "tests/support/support.h"

namespace {

int PixelOf(const std::string& png, int x, int y) {
  std::vector<uint8_t> pixels;
  if (!plat::ReadPng(png, pixels)) return -1;
  return pixels[static_cast<size_t>(y) * plat::ScreenWidth + x];
}

TEST(StartupTest, TitleThenMainScreenWithTheTipThenTheMainLoop) {
  testsupport::TempDir dir;
  dir.Write("KLtt.ini", std::string("\x00\x00\x01\x02\x03", 5));
  ASSERT_EQ(testsupport::RunReplay("shot title\nkey Space\nshot tip\nkey Esc\nshot main\nkey Alt+X\nkey Enter\n",
                                   "--shots ."),
            0)
      << dir.Read("replay.err");
  // The title panel is cyan, inside its light cyan and dark grey edges.
  EXPECT_EQ(PixelOf("title.png", 140 + 335, 125 + 240), 3);
  // The tip box stands on the main screen: white page, blue title strip,
  // the work-area frame and the menu bar behind it.
  EXPECT_EQ(PixelOf("tip.png", 300, 260), 15);
  EXPECT_EQ(PixelOf("tip.png", 200, 124), 1);
  EXPECT_EQ(PixelOf("tip.png", 20, 200), 7);
  // After a key the tip's place is light grey again.
  EXPECT_EQ(PixelOf("main.png", 300, 260), 7);
  // Tip 4 was shown; the end of the run writes it back with the rest.
  EXPECT_EQ(dir.Read("KLtt.ini"), std::string("\x00\x00\x01\x02\x04", 5));
}

TEST(StartupTest, EachMissingFileStopsAtItsOwnStep) {
  struct Case {
    const char* file;
    bool screen_opened;  // a screenshot could be taken before the stop
  } cases[] = {
      {"Font1.Big", false},  // read before the screen opens
      {"Font2.Big", false},
      {"KLtt.ini", true},  // read after the title screen's key
      {"TIP.DAT", true},   // read once the main screen is drawn
  };
  for (const Case& c : cases) {
    testsupport::TempDir dir;
    std::remove(c.file);
    const std::string before = dir.Read("KLtt.ini");
    EXPECT_EQ(testsupport::RunReplay("shot first\nkey Space\nkey Esc\n", "--shots ."), 2) << c.file;
    EXPECT_NE(dir.Read("replay.err").find(c.file), std::string::npos) << c.file;
    EXPECT_EQ(dir.Exists("first.png"), c.screen_opened) << c.file;
    EXPECT_EQ(dir.Read("KLtt.ini"), before) << "settings are not written after a stop: " << c.file;
  }
}

TEST(StartupTest, HerculesAdapterIsRefusedWithItsMessage) {
  testsupport::TempDir dir;
  EXPECT_EQ(testsupport::RunReplay("key Space\n", "--hercules"), 0);
  EXPECT_EQ(dir.Read("replay.out"), "This Program support VGA Monitor only...");
}

}  // namespace
