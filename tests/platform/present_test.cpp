// What the shared wrappers hand a backend: the changed rectangles to show
// before each wait, and how long a key poll may sleep.
#include <gtest/gtest.h>

#include <vector>

#include "platform/platform.h"

namespace {

struct Shown {
  int x1, y1, x2, y2;
};
std::vector<Shown> shown;
std::vector<int> waits;  // the timeout of each wait_key
int keys_after = 0;      // wait_key says yes once this many waits went by

plat::Adapter Detect() { return plat::Adapter::Vga; }
void Nothing() {}
void Present(const uint8_t*, int x1, int y1, int x2, int y2) { shown.push_back({x1, y1, x2, y2}); }
bool WaitKey(int timeout_ms) {
  waits.push_back(timeout_ms);
  return static_cast<int>(waits.size()) > keys_after;
}
plat::PcKey TakeKey() { return {'a', 30}; }
void Tone(int) {}
void Wait(int) {}
int64_t Now() { return 0; }
plat::CalendarDate Date() { return {2026, 1, 5}; }
bool NoQuit() { return false; }

const plat::Backend recording = {Detect, Nothing, Nothing, Present, WaitKey, TakeKey,
                                 Tone,   Nothing, Wait,    Now,     Date,    NoQuit};

class PresentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::UseBackend(&recording);
    plat::OpenScreen();
    shown.clear();
    waits.clear();
    keys_after = 0;
  }
};

TEST_F(PresentTest, NothingIsShownUntilTheFirstWaitAndThenTheWholeScreenOnce) {
  EXPECT_TRUE(shown.empty());  // opening shows no black frame of its own
  plat::SetFillColour(3);
  plat::Bar(100, 100, 200, 200);
  plat::Delay(10);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].x1, 0);
  EXPECT_EQ(shown[0].x2, 639);
  EXPECT_EQ(shown[0].y2, 479);
  plat::Delay(10);
  EXPECT_EQ(shown.size(), 1u);  // nothing changed, nothing shown
}

// A keystroke marks its cell in the typing line and flashes its key far
// below: two small rectangles, not one box around both.
TEST_F(PresentTest, DrawingFarApartIsShownAsSeparateRectangles) {
  plat::Delay(0);
  shown.clear();
  plat::SetFillColour(14);
  plat::Bar(100, 170, 107, 189);  // a cell
  plat::Bar(193, 314, 222, 348);  // a key
  plat::PutPixel(109, 175, 2);    // next to the cell: joins it
  plat::Delay(50);
  ASSERT_EQ(shown.size(), 2u);
  int area = 0;
  for (const Shown& s : shown) area += (s.x2 - s.x1 + 1) * (s.y2 - s.y1 + 1);
  EXPECT_EQ(area, 10 * 20 + 30 * 35);

  // Many scattered drawings still make at most a few rectangles that cover
  // every pixel drawn.
  shown.clear();
  for (int i = 0; i < 40; ++i) plat::PutPixel((i * 97) % 640, (i * 53) % 480, 9);
  plat::Delay(1);
  EXPECT_LE(shown.size(), 8u);
  for (int i = 0; i < 40; ++i) {
    const int x = (i * 97) % 640, y = (i * 53) % 480;
    bool covered = false;
    for (const Shown& s : shown) covered |= x >= s.x1 && x <= s.x2 && y >= s.y1 && y <= s.y2;
    EXPECT_TRUE(covered) << x << "," << y;
  }
}

// A loop that only polls for a key lets the second poll sleep until a key
// comes; one that reads the clock or draws between polls wakes every tick.
TEST_F(PresentTest, APollLoopThatOnlyWaitsSleepsUntilAKey) {
  struct Case {
    const char* what;
    void (*between)();
    std::vector<int> timeouts;
  } cases[] = {
      {"nothing between", [] {}, {0, -1}},
      {"the clock read", [] { plat::GetTime(); }, {0, 0, 0, 0}},
      {"a cursor drawn", [] { plat::PutPixel(5, 5, 15); }, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plat::Delay(0);
    waits.clear();
    keys_after = 3;
    while (!plat::KeyAvailable()) c.between();
    const std::vector<int> first(waits.begin(), waits.begin() + std::min<size_t>(waits.size(), c.timeouts.size()));
    EXPECT_EQ(first, c.timeouts);
    EXPECT_EQ(plat::ReadBiosKey().character, 'a');
  }
}

}  // namespace
