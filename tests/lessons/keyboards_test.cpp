#include "lessons/keyboards.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lessons/exercise.h"
#include "screen/keys_colours.h"
#include "screen/markup.h"
#include "screen/services.h"
#include "screen/widgets.h"
#include "tests/lessons/lesson_test_helpers.h"
#include "tests/support/support.h"

namespace {

using testsupport::PixelOf;

using lessontest::Clip;
using lessontest::GlyphHasInk;

using lessontest::GlyphMismatches;
int GlyphMismatches(int x, int y, uint8_t c, int ink, Clip clip) {
  return lessontest::GlyphMismatches(plat::ScreenPixels(), x, y, c, ink, clip);
}

class KeyboardTest : public ::testing::Test {
 protected:
  testsupport::TempDir dir;
  void Start(const std::string& script = "") {
    testsupport::StartHeadless(script);
    testsupport::RecordScreens();
  }
};

// The D key: panel (193, 314)-(222, 348) at base (55, 195); its plain face
// inside the outlined bevel is (196, 317)-(219, 345).
constexpr Clip DFace = {196, 317, 219, 345};

TEST_F(KeyboardTest, ThaiDKeyEndsInItsNormalLookWithItsLegends) {
  Start();
  ASSERT_TRUE(GlyphHasInk(0xAF));
  FillBox(0, 0, 639, 479, Black);
  DrawThaiKey(32, 55, 195, 0);
  EXPECT_EQ(GlyphMismatches(199, 311, 0xAF, 0, DFace), 0) << testsupport::Dump(193, 311, 222, 348);  // ฏ
  EXPECT_EQ(GlyphMismatches(209, 327, 0xA1, 0, DFace), 0) << testsupport::Dump(193, 311, 222, 348);  // ก
  // Normal look: white top-left bevel, dark grey bottom-right, grey face.
  EXPECT_EQ(testsupport::Pixel(205, 315), 15);
  EXPECT_EQ(testsupport::Pixel(221, 330), 8);
  EXPECT_EQ(testsupport::Pixel(196, 340), 7);
  EXPECT_EQ(ButtonPressed, 0);
}

TEST_F(KeyboardTest, PressedPassMovesTheLegendsOnePixelRightAndDown) {
  Start();
  FillBox(0, 0, 639, 479, Black);
  DrawThaiKey(32, 55, 195, 50);
  const auto delays = testsupport::Recorded("d");
  ASSERT_EQ(delays.size(), 2u);
  const uint8_t* pressed = delays[0]->pixels.data();
  EXPECT_EQ(GlyphMismatches(pressed, 200, 312, 0xAF, 0, DFace), 0);
  EXPECT_EQ(GlyphMismatches(pressed, 210, 328, 0xA1, 0, DFace), 0);
  // Light and dark edges exchanged while pressed.
  EXPECT_EQ(PixelOf(delays[0]->pixels, 205, 315), 8);
  EXPECT_EQ(PixelOf(delays[0]->pixels, 221, 330), 15);
  // Sprung back before the second wait.
  EXPECT_EQ(GlyphMismatches(delays[1]->pixels.data(), 199, 311, 0xAF, 0, DFace), 0);
  EXPECT_EQ(PixelOf(delays[1]->pixels, 205, 315), 15);
}

TEST_F(KeyboardTest, EnglishLetterKeyIsAButtonWhoseCaptionMovesWhenPressed) {
  Start();
  FillBox(0, 0, 639, 479, Black);
  ASSERT_TRUE(GlyphHasInk('D'));
  DrawEnglishKey(32, 55, 195, 50);
  const auto delays = testsupport::Recorded("d");
  ASSERT_EQ(delays.size(), 2u);
  // Button at (193, 314), caption " D " at (197, 321), pressed (198, 322).
  constexpr Clip face = DFace;
  EXPECT_EQ(GlyphMismatches(delays[0]->pixels.data(), 206, 322, 'D', 0, face), 0);
  EXPECT_EQ(GlyphMismatches(205, 321, 'D', 0, face), 0);
}

// Ctrl and Alt have two buttons; only the first drawn, the left one, takes
// the pressed look, and both move one pixel right while pressed.
TEST_F(KeyboardTest, CtrlAndAltPressOnlyTheLeftButton) {
  struct Case {
    int scan;
    int left_x, right_x;  // absolute left edges of the two buttons
  };
  for (const Case c : {Case{29, 70, 507}, Case{56, 151, 434}}) {
    SCOPED_TRACE(c.scan);
    Start();
    FillBox(0, 0, 639, 479, Black);
    DrawThaiKey(c.scan, 55, 195, 50);
    const auto delays = testsupport::Recorded("d");
    ASSERT_EQ(delays.size(), 2u);
    const testsupport::RecordedScreen& pressed = *delays[0];
    // The visible left edge is the second column of a button. Left button:
    // pressed edges (dark grey top and left), one pixel right.
    EXPECT_EQ(PixelOf(pressed.pixels, c.left_x + 10, 389), 8);
    EXPECT_EQ(PixelOf(pressed.pixels, c.left_x + 1, 400), 0);
    EXPECT_EQ(PixelOf(pressed.pixels, c.left_x + 2, 400), 8);
    // Right button: normal edges (white), also one pixel right.
    EXPECT_EQ(PixelOf(pressed.pixels, c.right_x + 10, 389), 15);
    EXPECT_EQ(PixelOf(pressed.pixels, c.right_x + 1, 400), 0);
    EXPECT_EQ(PixelOf(pressed.pixels, c.right_x + 2, 400), 15);
    // Afterwards both in place and normal.
    EXPECT_EQ(testsupport::Pixel(c.left_x + 1, 400), 15);
    EXPECT_EQ(testsupport::Pixel(c.right_x + 1, 400), 15);
    EXPECT_EQ(testsupport::Pixel(c.left_x + 10, 389), 15);
  }
}

TEST_F(KeyboardTest, ScanCodesWithoutAKeyDrawNothingButWaitTwice) {
  for (int scan : {0, 1, 55, 59, 60, 87, 127, 200}) {
    SCOPED_TRACE(scan);
    Start();
    DrawExerciseScreen(Course::Thai);
    const auto before = testsupport::ScreenNow();
    const int64_t start_ms = plat::HeadlessNowMs();
    testsupport::ClearRecorded();
    DrawThaiKey(scan, 55, 195, 50);
    DrawEnglishKey(scan, 55, 195, 30);
    EXPECT_EQ(plat::HeadlessNowMs() - start_ms, 160);
    const auto delays = testsupport::Recorded("d");
    ASSERT_EQ(delays.size(), 4u);
    EXPECT_EQ(delays[0]->value, 50);
    EXPECT_EQ(delays[3]->value, 30);
    EXPECT_TRUE(delays[0]->pixels == before);
    EXPECT_TRUE(testsupport::ScreenNow() == before);
  }
}

TEST_F(KeyboardTest, LoneMarkLegendLandsOneAdvanceLeft) {
  Start();
  FillBox(0, 0, 639, 479, Black);
  DrawThaiKey(7, 55, 195, 0);
  // The 6 key's face is (271, 243)-(294, 271); ุ given at (235, 52).
  constexpr Clip face = {271, 243, 294, 271};
  ASSERT_TRUE(GlyphHasInk(0xD8));
  EXPECT_EQ(GlyphMismatches(55 + 227, 195 + 52, 0xD8, 0, face), 0) << testsupport::Dump(268, 240, 297, 274);
}

TEST_F(KeyboardTest, SevenKeyCarriesHanAkatAndMaiThoOnABlankBase) {
  Start();
  FillBox(0, 0, 639, 479, Black);
  DrawThaiKey(8, 55, 195, 0);
  // "\xDE" then ั and ้ drawn back over it at (252, 50); ้ not lowered.
  constexpr Clip face = {304, 243, 327, 271};
  const int x = 55 + 252, y = 195 + 50;
  EXPECT_GT(testsupport::CountColour(x, y, x + 7, y + 19, 0), 0);
  for (int r = 0; r < 20; ++r)
    for (int k = 0; k < 8; ++k) {
      const bool set = (FontTables[0xD1 * 20 + r] | FontTables[0xE9 * 20 + r]) & (0x80 >> k);
      if (x + k < face.x1 || x + k > face.x2 || y + r < face.y1 || y + r > face.y2) continue;
      EXPECT_EQ(testsupport::Pixel(x + k, y + r) == 0, set != 0) << k << "," << r;
    }
}

TEST_F(KeyboardTest, FingerChartRestoresTheScreenAndLeavesTheKeyUnread) {
  Start("key d");
  DrawExerciseScreen(Course::Thai);
  const auto before = testsupport::ScreenNow();
  ShowFingerChart(55, 190);
  EXPECT_TRUE(testsupport::ScreenNow() == before);
  // The chart stood on the screen while it waited.
  ASSERT_FALSE(testsupport::Recorded("wd").empty());
  const testsupport::RecordedScreen& shown = *testsupport::Recorded("wd").back();
  EXPECT_EQ(PixelOf(shown.pixels, 100, 355), 14);  // the yellow box
  EXPECT_EQ(PixelOf(shown.pixels, 100, 375), 0);   // the line across it
  ASSERT_TRUE(plat::KeyAvailable());
  WaitKeyWithScan();
  EXPECT_EQ(LastKey, 'd');
  EXPECT_EQ(LastScanCode, 32);
}

TEST_F(KeyboardTest, GoldenThaiKeyboard) {
  Start();
  DrawExerciseScreen(Course::Thai);
  EXPECT_TRUE(testsupport::MatchesGolden("keyboard-thai"));
}

TEST_F(KeyboardTest, GoldenEnglishKeyboard) {
  Start();
  DrawExerciseScreen(Course::English);
  EXPECT_TRUE(testsupport::MatchesGolden("keyboard-english"));
}

TEST_F(KeyboardTest, GoldenThaiDKeyPressed) {
  Start();
  DrawExerciseScreen(Course::Thai);
  testsupport::ClearRecorded();
  DrawThaiKey(32, 55, 195, 50);
  testsupport::ShowRecorded(*testsupport::Recorded("d").at(0));
  EXPECT_TRUE(testsupport::MatchesGolden("keyboard-thai-d-pressed"));
}

TEST_F(KeyboardTest, GoldenFingerChart) {
  Start("key Space");
  DrawExerciseScreen(Course::Thai);
  ShowFingerChart(55, 190);
  testsupport::ShowRecorded(*testsupport::Recorded("wd").back());
  EXPECT_TRUE(testsupport::MatchesGolden("keyboard-finger-chart"));
}

// The keys of the on-screen keyboard are pictures: a click on one is no key.
TEST_F(KeyboardTest, AClickOnTheKeyboardDoesNothing) {
  for (Course course : {Course::Thai, Course::English}) {
    Start("click 207 330\nclick 300 400\nkey a\n");
    DrawExerciseScreen(course);
    ASSERT_TRUE(testsupport::NoClicksIn(60, 230, 570, 430));
    WaitKeyWithScan();
    EXPECT_EQ(LastKey, 'a');
  }
}

}  // namespace
