// The click map: which keys a click gives, and when a registration ends.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "tests/support/support.h"

namespace {

constexpr plat::PcKey A = {'a', 30};
constexpr plat::PcKey B = {'b', 48};
constexpr plat::PcKey Esc = {27, 1};

// The characters of the keys a click at (x, y) gives, "" for none.
std::string KeysAt(int x, int y) {
  const plat::ClickKeys keys = plat::ClickAt(x, y);
  std::string text;
  for (int i = 0; i < keys.count; ++i) text += keys.keys[i].character == 27 ? 'E' : char(keys.keys[i].character);
  return text;
}

class ClickMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::UseHeadlessBackend({});
    plat::OpenScreen();
  }
};

TEST_F(ClickMapTest, AClickInsideARectangleGivesItsKeysAndNothingElsewhere) {
  plat::RegisterClick(100, 50, 120, 60, {A, B});
  EXPECT_EQ(KeysAt(100, 50), "ab");
  EXPECT_EQ(KeysAt(120, 60), "ab");
  EXPECT_EQ(KeysAt(99, 50), "");
  EXPECT_EQ(KeysAt(121, 55), "");
  EXPECT_EQ(KeysAt(110, 61), "");
  EXPECT_EQ(KeysAt(-1, 55), "");
  EXPECT_EQ(KeysAt(640, 55), "");
}

TEST_F(ClickMapTest, TheNewestOfOverlappingRectanglesWins) {
  plat::RegisterClick(0, 0, 100, 100, {A});
  plat::RegisterClick(50, 50, 150, 150, {B});
  EXPECT_EQ(KeysAt(75, 75), "b");
  EXPECT_EQ(KeysAt(25, 25), "a");
  // Registering the same rectangle again replaces it.
  plat::RegisterClick(0, 0, 100, 100, {Esc});
  EXPECT_EQ(KeysAt(25, 25), "E");
  EXPECT_EQ(KeysAt(75, 75), "E");
  EXPECT_EQ(KeysAt(125, 125), "b");
}

TEST_F(ClickMapTest, AreasRestoredWhollyDropTheirRegistrations) {
  struct Case {
    const char* what;
    void (*restore)();
    bool dropped;      // the registration at (110, 110)-(150, 150)
    bool all_dropped;  // also the one at (0, 0)-(10, 10)
  } cases[] = {
      {"a bar over it", [] { plat::Bar(100, 100, 200, 200); }, true, false},
      {"a bar given corners in reverse", [] { plat::Bar(200, 200, 100, 100); }, true, false},
      {"a bar over part of it", [] { plat::Bar(100, 100, 130, 130); }, false, false},
      {"a bar elsewhere", [] { plat::Bar(300, 300, 400, 400); }, false, false},
      {"an image put back over it",
       [] {
         plat::SavedImage image;
         plat::GetImage(90, 90, 210, 210, image);
         plat::PutImage(90, 90, image);
       },
       true, false},
      {"a line across it", [] { plat::Line(100, 100, 200, 200); }, false, false},
      {"the screen opened again", [] { plat::OpenScreen(); }, true, true},
      {"ForgetClicks around both", [] { plat::ForgetClicks(0, 0, 639, 479); }, true, true},
  };
  for (const Case& c : cases) {
    plat::OpenScreen();
    plat::RegisterClick(110, 110, 150, 150, {A});
    plat::RegisterClick(0, 0, 10, 10, {B});
    c.restore();
    EXPECT_EQ(KeysAt(120, 120), c.dropped ? "" : "a") << c.what;
    EXPECT_EQ(KeysAt(5, 5), c.all_dropped ? "" : "b") << c.what;
  }
}

TEST_F(ClickMapTest, OutsideGivesItsKeysOnlyWhereNoRectangleIsHit) {
  plat::RegisterClick(0, 0, 50, 20, {A});
  plat::RegisterClickOutside(100, 100, 200, 200, {Esc});
  plat::RegisterClick(110, 110, 190, 130, {B});
  EXPECT_EQ(KeysAt(10, 10), "a");    // a rectangle registered before still wins
  EXPECT_EQ(KeysAt(150, 120), "b");  // inside, on an item
  EXPECT_EQ(KeysAt(150, 180), "");   // inside, on nothing
  EXPECT_EQ(KeysAt(300, 300), "E");  // outside
  EXPECT_EQ(KeysAt(99, 150), "E");
  // Put back, the area takes its outside with it.
  plat::Bar(100, 100, 200, 200);
  EXPECT_EQ(KeysAt(300, 300), "");
  EXPECT_EQ(KeysAt(10, 10), "a");
}

TEST_F(ClickMapTest, KeysBeyondTheLimitAreCutAndAFullMapDropsItsOldest) {
  plat::RegisterClick(0, 0, 5, 5, {A, B, A, B, A, B, A, B, A, B});
  EXPECT_EQ(KeysAt(1, 1), std::string("ababababab").substr(0, plat::MaxClickKeys));
  plat::OpenScreen();
  for (int i = 0; i < 200; ++i) plat::RegisterClick(i * 3, 400, i * 3 + 1, 401, {A});
  EXPECT_EQ(KeysAt(199 * 3, 400), "a");  // the newest are all there
  EXPECT_EQ(KeysAt(0, 400), "");         // the oldest went
}

TEST(ClickScript, ClickLinesParseAndBadOnesAreRefused) {
  plat::HeadlessConfig config;
  std::string error;
  ASSERT_TRUE(plat::ParseKeyScript("wait 30\nshot a\nclick 10 20\nkey Esc\n", config, error)) << error;
  ASSERT_EQ(config.keys.size(), 2u);
  EXPECT_TRUE(config.keys[0].click);
  EXPECT_EQ(config.keys[0].click_x, 10);
  EXPECT_EQ(config.keys[0].click_y, 20);
  EXPECT_EQ(config.keys[0].wait_ms, 30);
  EXPECT_EQ(config.keys[0].shot_before, "a");
  EXPECT_FALSE(config.keys[1].click);
  for (const char* bad :
       {"click 5\n", "click 640 0\n", "click 0 480\n", "click -1 0\n", "click 1 2 3\n", "click a b\n"}) {
    plat::HeadlessConfig c;
    EXPECT_FALSE(plat::ParseKeyScript(bad, c, error)) << bad;
  }
}

// A headless click gives the keys registered where it lands at the moment it
// arrives; a click on nothing is used up and the next key comes.
TEST(HeadlessClicks, GiveTheKeysRegisteredWhenTheyArrive) {
  testsupport::StartHeadless("click 10 10\nclick 300 300\nclick 10 10\nkey c\n");
  plat::RegisterClick(0, 0, 20, 20, {A, B});
  EXPECT_EQ(plat::ReadKey(), 'a');
  EXPECT_EQ(plat::ReadKey(), 'b');
  plat::RegisterClick(0, 0, 20, 20, {Esc});  // the next click finds this
  EXPECT_EQ(plat::ReadKey(), 27);            // the click at (300, 300) gave nothing
  EXPECT_EQ(plat::ReadKey(), 'c');
  EXPECT_EQ(plat::HeadlessKeysTaken(), 4u);
}

}  // namespace
