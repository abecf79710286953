// Panels, buttons, frames, windows and the two message boxes, checked pixel
// by pixel where their algorithms are easy to get wrong.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "screen/keys_colours.h"
#include "screen/markup.h"
#include "screen/run_state.h"
#include "screen/services.h"
#include "screen/tis620.h"
#include "screen/widgets.h"
#include "tests/support/support.h"

namespace {

using testsupport::CountColour;
using testsupport::Dump;
using testsupport::Pixel;

class WidgetsTest : public ::testing::Test {
 protected:
  void Start(const std::string& script = "") {
    testsupport::StartHeadless(script);
    testsupport::RecordScreens();
  }
  void SetUp() override { Start(); }
};

// Pixels of a colour in the rectangle, as offsets from its top-left corner.
std::vector<std::pair<int, int>> InkOf(int x1, int y1, int x2, int y2, int colour) {
  std::vector<std::pair<int, int>> ink;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      if (Pixel(x, y) == colour) ink.push_back({x - x1, y - y1});
  return ink;
}

// The leftmost pixel of a colour in the rectangle, or -1.
int LeftmostOf(int x1, int y1, int x2, int y2, int colour) {
  for (int x = x1; x <= x2; ++x)
    for (int y = y1; y <= y2; ++y)
      if (Pixel(x, y) == colour) return x;
  return -1;
}

// --- DrawPanel and DrawButton ---------------------------------------------

TEST_F(WidgetsTest, PanelBevelsMeetOnTheirDiagonalsAndTheOutlineStopsAtTheBottom) {
  FillBox(0, 0, 100, 100, Cyan);
  ButtonPressed = 0;
  DrawPanel(10, 10, 30, 24, 1, 2, 5);
  EXPECT_EQ(ButtonPressed, 0);
  // Black outline from (9, 9) to (31, 24); light edge top and left, dark
  // edge bottom and right, each between black polygon outlines.
  EXPECT_EQ(Dump(8, 8, 32, 26),
            "3333333333333333333333333\n"
            "3000000000000000000000003\n"
            "3000000000000000000000003\n"
            "300ffffffffffffffffff0003\n"
            "300f000000000000000008003\n"
            "300f077777777777777708003\n"
            "300f077777777777777708003\n"
            "300f077777777777777708003\n"
            "300f077777777777777708003\n"
            "300f077777777777777708003\n"
            "300f077777777777777708003\n"
            "300f077777777777777708003\n"
            "300f077777777777777708003\n"
            "300f077777777777777708003\n"
            "300f000000000000000008003\n"
            "3000888888888888888888003\n"
            "3000000000000000000000003\n"
            "3333333333333333333333333\n"
            "3333333333333333333333333\n");
}

TEST_F(WidgetsTest, PressedPanelSwapsItsEdgesAndClearsTheFlag) {
  struct Case {
    uint8_t pressed;
    int style, top_left, bottom_right;
  } cases[] = {{0, 5, 15, 8}, {1, 5, 8, 15}, {0, 2, 11, 8}, {1, 1, 0, 10}, {0, 8, 15, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style << " pressed " << int(c.pressed));
    ButtonPressed = c.pressed;
    DrawPanel(100, 100, 140, 130, 0, 3, c.style);
    EXPECT_EQ(ButtonPressed, 0);
    EXPECT_EQ(Pixel(110, 101), c.top_left);
    EXPECT_EQ(Pixel(101, 110), c.top_left);
    EXPECT_EQ(Pixel(110, 129), c.bottom_right);
    EXPECT_EQ(Pixel(139, 110), c.bottom_right);
    EXPECT_EQ(Pixel(120, 115), PanelStyles[c.style].face);
  }
}

TEST_F(WidgetsTest, ButtonSizeFollowsItsCaptionInBytes) {
  struct Case {
    std::string caption;
    int extra_height, right, bottom;  // the outline's right column and bottom row
  } cases[] = {
      {"", 10, 50 + 6, 100 + 24},
      {Tis("  ตกลง  "), 10, 50 + 70, 100 + 24},
      {"OK", 5, 50 + 22, 100 + 19},
      {"OK", 20, 50 + 22, 100 + 34},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    FillBox(0, 0, 639, 479, Cyan);
    SetColour(Black);
    DrawButton(50, 100, c.caption, c.extra_height);
    EXPECT_EQ(Pixel(49, 99), 0);
    EXPECT_EQ(Pixel(c.right, 110), 0);
    EXPECT_EQ(Pixel(c.right + 1, 110), 3);
    EXPECT_EQ(Pixel(52, c.bottom), 0);
    EXPECT_EQ(Pixel(52, c.bottom + 1), 3);
    EXPECT_EQ(Pixel(51, 101), 15);  // the raised light edge
  }
}

TEST_F(WidgetsTest, PressedButtonShowsItsCaptionOnePixelRightAndDown) {
  FillBox(0, 0, 639, 479, Cyan);
  SetColour(Black);
  DrawButton(100, 100, " F ", 10);
  ButtonPressed = 1;
  DrawButton(200, 100, " F ", 10);
  EXPECT_EQ(ButtonPressed, 0);
  // The body rows (7..15) of the "F" of a caption drawn at (x + 4, y + 2),
  // or at (x + 5, y + 3) when pressed.
  const auto normal = InkOf(112, 109, 119, 117, 0);
  const auto pressed = InkOf(213, 110, 220, 118, 0);
  ASSERT_FALSE(normal.empty());
  EXPECT_EQ(normal, pressed);
  EXPECT_EQ(Pixel(201, 101), 8);  // the edges swap too
}

// --- DrawFrame, etched lines and the group frame ----------------------------

TEST_F(WidgetsTest, FrameKindsAndSunkenLookLeaveTheBottomRightColour) {
  struct Case {
    int kind, sunken, top_left, bottom_right;
  } cases[] = {{0, 0, 15, 8}, {1, 0, 15, 0}, {2, 0, 15, 8}, {0, 1, 8, 15}, {1, 1, 0, 15}, {2, 1, 8, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " sunken " << c.sunken);
    FillBox(0, 0, 100, 100, LightGrey);
    DrawFrame(10, 10, 50, 40, c.kind, c.sunken);
    EXPECT_EQ(Pixel(30, 10), c.top_left);
    EXPECT_EQ(Pixel(10, 30), c.top_left);
    EXPECT_EQ(Pixel(50, 30), c.bottom_right);
    EXPECT_EQ(Pixel(30, 40), c.bottom_right);
    // The far corners belong to the lines drawn last.
    EXPECT_EQ(Pixel(50, 10), c.bottom_right);
    EXPECT_EQ(Pixel(10, 40), c.bottom_right);
    EXPECT_EQ(plat::GetDrawColour(), c.bottom_right);
  }
}

TEST_F(WidgetsTest, EtchedLinesReadButtonPressedAndLeaveItSet) {
  FillBox(0, 0, 100, 100, LightGrey);
  ButtonPressed = 0;
  DrawEtchedHLine(10, 10, 5);
  DrawEtchedVLine(30, 10, 3);
  ButtonPressed = 1;
  DrawEtchedHLine(10, 20, 5);
  EXPECT_EQ(ButtonPressed, 1);
  EXPECT_EQ(Dump(10, 10, 16, 11), "ffffff7\n0000007\n");
  EXPECT_EQ(Dump(30, 10, 32, 14), "f07\nf07\nf07\nf07\n777\n");
  EXPECT_EQ(Dump(10, 20, 16, 21), "0000007\nffffff7\n");
  EXPECT_EQ(plat::GetDrawColour(), 15);
  ButtonPressed = 0;
}

TEST_F(WidgetsTest, GroupFrameMendsItsFourCorners) {
  FillBox(0, 0, 300, 300, LightGrey);
  DrawGroupFrame(110, 110, 200, 160, 0, "");
  EXPECT_EQ(ButtonPressed, 1);  // left set by its engraved lines
  ButtonPressed = 0;
  EXPECT_EQ(Dump(108, 108, 113, 113), "777777\n777777\n770000\n770fff\n770f77\n770f77\n");
  EXPECT_EQ(Dump(197, 108, 203, 113), "7777777\n7777777\n0000077\nfffff77\n7770f77\n7770f77\n");
  EXPECT_EQ(Dump(108, 157, 113, 163), "770f77\n770f77\n770f77\n770f00\n770fff\n777777\n777777\n");
  EXPECT_EQ(Dump(197, 157, 203, 163), "7770f77\n7770f77\n7770f77\n0000f77\nfffff77\n7777777\n7777777\n");
  EXPECT_EQ(plat::GetDrawColour(), 0);
}

TEST_F(WidgetsTest, GroupFrameCaptionSitsInAGapOfTheTopEdge) {
  FillBox(0, 0, 400, 300, LightGrey);
  DrawGroupFrame(100, 100, 300, 160, 4, "AB");
  ButtonPressed = 0;
  // Pieces x 100..110 and x1 + c + 15 = 136 ..300; the caption at x 115..130.
  EXPECT_EQ(Pixel(110, 100), 0);
  EXPECT_EQ(Pixel(136, 100), 0);
  EXPECT_EQ(Pixel(300, 100), 0);
  EXPECT_EQ(CountColour(111, 100, 114, 101, 7), 8);
  EXPECT_EQ(CountColour(131, 100, 135, 101, 7), 10);
  EXPECT_GT(CountColour(115, 90, 130, 109, 4), 0);
}

// --- DrawWindow -------------------------------------------------------------

TEST_F(WidgetsTest, WindowCornersInAnyOrderAndTooSmallWindowsGrowRightAndDown) {
  const MessageBlock lines = {"First line", "Second"};
  FillBox(0, 0, 639, 479, Cyan);
  DrawWindow(100, 80, 400, 260, 1, "Title", lines);
  const std::vector<uint8_t> in_order = testsupport::ScreenNow();
  struct Case {
    int x1, y1, x2, y2;
  } same[] = {{400, 260, 100, 80}, {-100, 80, 400, -260}, {400, -80, -100, 260}};
  for (const Case& c : same) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
    FillBox(0, 0, 639, 479, Cyan);
    DrawWindow(c.x1, c.y1, c.x2, c.y2, 1, "Title", lines);
    EXPECT_TRUE(testsupport::ScreenNow() == in_order);
  }

  FillBox(0, 0, 639, 479, Cyan);
  DrawWindow(100, 80, 300, 180, 4, "", lines);
  const std::vector<uint8_t> least = testsupport::ScreenNow();
  FillBox(0, 0, 639, 479, Cyan);
  DrawWindow(150, 130, 100, 80, 4, "", lines);
  EXPECT_TRUE(testsupport::ScreenNow() == least);
  EXPECT_EQ(Pixel(300, 130), 0);  // the black right edge
  EXPECT_EQ(Pixel(301, 130), 3);
  EXPECT_EQ(Pixel(200, 180), 0);
  EXPECT_EQ(Pixel(200, 181), 3);
}

TEST_F(WidgetsTest, WindowWithoutTitleShowsUntitled) {
  const MessageBlock none;
  DrawWindow(100, 100, 400, 250, 1, "", none);
  const std::vector<uint8_t> empty_title = testsupport::ScreenNow();
  plat::OpenScreen();
  DrawWindow(100, 100, 400, 250, 1, "Untitled", none);
  EXPECT_TRUE(testsupport::ScreenNow() == empty_title);
  EXPECT_GT(CountColour(130, 107, 390, 127, 15), 0);
}

// Centring counts bytes: every control byte or Thai mark moves a text 4
// pixels left of its visual centre.
TEST_F(WidgetsTest, CentringCountsBytesNotCharacters) {
  struct Case {
    std::string title;
    int extra_bytes;
    int top_row, bottom_row;  // glyph rows that hold the first character's body
  } cases[] = {
      {"AB", 0, 7, 15},
      {"\001AB", 1, 7, 15},
      {"\x02\001AB", 2, 7, 15},
      {"\0036\003AB", 3, 7, 15},
  };
  int base_left = -1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra_bytes);
    plat::OpenScreen();
    DrawWindow(100, 100, 400, 250, 1, c.title, MessageBlock{});
    CurrentFont = 0;
    const int left = LeftmostOf(140, 107 + c.top_row, 390, 107 + c.bottom_row, 15);
    ASSERT_GE(left, 0);
    if (c.extra_bytes == 0) base_left = left;
    EXPECT_EQ(left, base_left - 4 * c.extra_bytes);
  }
  // A Thai consonant with its upper vowel: one cell wide, two bytes.
  plat::OpenScreen();
  DrawWindow(100, 100, 400, 250, 1, Tis("ก"), MessageBlock{});
  const int alone = LeftmostOf(140, 115, 390, 122, 15);
  plat::OpenScreen();
  DrawWindow(100, 100, 400, 250, 1, Tis("กิ"), MessageBlock{});
  const int with_mark = LeftmostOf(140, 115, 390, 122, 15);
  ASSERT_GE(alone, 0);
  EXPECT_EQ(with_mark, alone - 4);
}

TEST_F(WidgetsTest, MessageLinesAreBlackWithAWhiteRimAndCentredOnTheirOwnLength) {
  FillBox(0, 0, 639, 479, Cyan);
  DrawWindow(100, 100, 400, 250, 1, "T", MessageBlock{"AAAA", "A"});
  // "AAAA" from x 250 - 16 = 234; "A" from 250 - 4 = 246; each black copy
  // one pixel right and down of its white one.
  const int first_white = LeftmostOf(220, 136, 280, 155, 15);
  const int first_black = LeftmostOf(220, 137, 280, 156, 0);
  const int second_white = LeftmostOf(220, 156, 280, 175, 15);
  ASSERT_GE(first_white, 0);
  EXPECT_EQ(first_black, first_white + 1);
  EXPECT_EQ(second_white, first_white + 12);
}

// --- ShowWarning and ConfirmBox ---------------------------------------------

TEST_F(WidgetsTest, WarningClosesOnAnyKeyAndLeavesLightGrey) {
  for (const char* key : {"a", "Up", "F5", "Esc", "Alt+X"}) {
    SCOPED_TRACE(key);
    Start(std::string("key ") + key + "\nkey Enter\n");
    FillBox(0, 0, 639, 479, Cyan);
    ShowWarning(150, 160, MessageBlock{"Line one", "Line two"});
    EXPECT_EQ(testsupport::Recorded("k").size(), 1u);
    EXPECT_EQ(CountColour(150, 160, 500, 290, 7), 351 * 131);
    EXPECT_EQ(CountColour(0, 0, 639, 479, 3), 640 * 480 - 351 * 131);
    // The OK button was shown pressed for 150 ms before it went.
    ASSERT_EQ(testsupport::Recorded("d").size(), 1u);
    EXPECT_EQ(testsupport::Recorded("d")[0]->value, 150);
    // Neither byte of an extended key is left behind.
    uint8_t code = 0;
    ReadKeyCode(code);
    EXPECT_EQ(code, 13);
  }
}

TEST_F(WidgetsTest, WarningBeepsOnlyWithSound) {
  for (const uint8_t sound : {uint8_t{0}, uint8_t{1}}) {
    Start("key a\n");
    SoundOn = sound;
    ShowWarning(150, 160, MessageBlock{});
    EXPECT_EQ(plat::HeadlessTones().size(), sound ? 2u : 0u);
    if (sound) {
      EXPECT_EQ(plat::HeadlessTones()[0].freq_hz, 1000);
    }
  }
}

TEST_F(WidgetsTest, WarningBox) {
  Start("key Enter\n");
  FillBox(0, 0, 639, 479, LightGrey);
  MenuLanguage = 1;
  ShowWarning(150, 160, MessageBlock{Tis("  ไม่พบชื่อนักเรียน"), "Kelvarind"});
  testsupport::ShowPixels(testsupport::Recorded("k").at(0)->pixels);
  EXPECT_TRUE(testsupport::MatchesGolden("widgets-warning-thai"));
  Start("key Enter\n");
  FillBox(0, 0, 639, 479, LightGrey);
  MenuLanguage = 2;
  ShowWarning(150, 160, MessageBlock{"No student selected", "Kelvarind"});
  testsupport::ShowPixels(testsupport::Recorded("k").at(0)->pixels);
  EXPECT_TRUE(testsupport::MatchesGolden("widgets-warning-english"));
}

struct ConfirmCase {
  const char* script;
  bool answer;
  int pressed;  // 0 none, 1 OK, 2 Cancel: the button drawn pressed at the end
  size_t keys;  // keys taken
};

void PrintTo(const ConfirmCase& c, std::ostream* os) {
  *os << std::string_view(c.script).substr(4, std::string_view(c.script).size() - 5);
}

class ConfirmBoxKeys : public WidgetsTest, public ::testing::WithParamInterface<ConfirmCase> {};

// The pressed look of a button: its top-left light edge turns dark grey.
int PressedButtonAt(const std::vector<uint8_t>& screen) {
  auto at = [&](int x, int y) { return screen[static_cast<size_t>(y) * plat::ScreenWidth + x]; };
  // OK at (235, 240), Cancel at (320, 240) for a box at (210, 150).
  const bool ok = at(236, 241) == 8, cancel = at(321, 241) == 8;
  return ok ? (cancel ? 3 : 1) : (cancel ? 2 : 0);
}

TEST_P(ConfirmBoxKeys, AnswerAndPressedButton) {
  const ConfirmCase& c = GetParam();
  Start(c.script);
  FillBox(0, 0, 639, 479, LightGrey);
  plat::PutPixel(200, 140, 14);  // inside the saved margin
  plat::PutPixel(420, 285, 9);   // its far corner
  const std::vector<uint8_t> before = testsupport::ScreenNow();
  EXPECT_EQ(ConfirmBox(210, 150, "Title", MessageBlock{"Really?", ""}), c.answer);
  EXPECT_EQ(testsupport::Recorded("k").size(), c.keys);
  ASSERT_EQ(testsupport::Recorded("d").size(), 1u);
  EXPECT_EQ(testsupport::Recorded("d")[0]->value, 500);
  EXPECT_EQ(PressedButtonAt(testsupport::Recorded("d")[0]->pixels), c.pressed);
  EXPECT_TRUE(testsupport::ScreenNow() == before);  // the screen under the box is back
  // The pressed look is asked for even when Esc leaves no button to draw; it
  // then waits for whatever button or panel comes next.
  EXPECT_EQ(ButtonPressed, c.pressed == 0 ? 1 : 0);
  ButtonPressed = 0;
}

INSTANTIATE_TEST_SUITE_P(WidgetsConfirm, ConfirmBoxKeys,
                         ::testing::Values(ConfirmCase{"key Esc\n", false, 0, 1},   //
                                           ConfirmCase{"key Enter\n", true, 1, 1},  // OK has the focus first
                                           ConfirmCase{"key 9\n", true, 1, 1},      // the key of the Thai letter on OK
                                           ConfirmCase{"key p\n", false, 2, 1},     // ... and on Cancel
                                           ConfirmCase{"key Right Enter\n", false, 2, 2},  //
                                           ConfirmCase{"key Right Left Enter\n", true, 1, 3},
                                           ConfirmCase{"key M Enter\n", false, 2, 2},    // codes alone: "M" is Right
                                           ConfirmCase{"key M K Enter\n", true, 1, 3},   // and "K" is Left
                                           ConfirmCase{"key Right Esc\n", false, 0, 2},  //
                                           ConfirmCase{"key Right 9\n", true, 1, 2},     //
                                           ConfirmCase{"key a x F1 Up Enter\n", true, 1, 5},  // other keys are ignored
                                           ConfirmCase{"key P Right Enter\n", false, 2, 3}),  // "P" (80) is not "p"
                         [](const ::testing::TestParamInfo<ConfirmCase>& case_info) {
                           return testsupport::CaseName(case_info.index, case_info.param.script + 4);  // after "key "
                         });

TEST_F(WidgetsTest, ConfirmBoxMovesTheFocusRectangle) {
  Start("key Right\nkey Left\nkey Esc\n");
  FillBox(0, 0, 639, 479, LightGrey);
  ConfirmBox(210, 150, "Title", MessageBlock{"Really?", ""});
  const auto keys = testsupport::Recorded("k");
  ASSERT_EQ(keys.size(), 3u);
  // The focus rectangle's bottom row (y + 113) lies on the button's dark
  // edge, which is dark grey without it.
  using testsupport::PixelOf;
  EXPECT_EQ(PixelOf(keys[0]->pixels, 260, 263), 0);
  EXPECT_EQ(PixelOf(keys[0]->pixels, 345, 263), 8);
  EXPECT_EQ(PixelOf(keys[1]->pixels, 260, 263), 8);
  EXPECT_EQ(PixelOf(keys[1]->pixels, 345, 263), 0);
  EXPECT_EQ(PixelOf(keys[2]->pixels, 260, 263), 0);
  EXPECT_EQ(PixelOf(keys[2]->pixels, 345, 263), 8);
}

// --- Badges -----------------------------------------------------------------

TEST_F(WidgetsTest, FlagsHaveTheirStripesAndCanton) {
  FillBox(0, 0, 639, 479, LightGrey);
  ButtonPressed = 1;  // the badges never draw pressed
  DrawThaiFlag(100, 100);
  EXPECT_EQ(Dump(105, 103, 105, 115), "c\nc\nc\nf\nf\n1\n1\n1\nf\nf\nc\nc\nc\n");
  EXPECT_EQ(CountColour(105, 103, 125, 115, 1), 21 * 3);
  EXPECT_EQ(Pixel(126, 108), 7);
  EXPECT_EQ(Pixel(101, 101), 0);

  DrawEnglishFlag(200, 100);
  EXPECT_EQ(Dump(205, 103, 214, 104), "9f9f9f9f9f\nf9f9f9f9f9\n");
  EXPECT_EQ(Dump(215, 103, 215, 115), "c\nf\nc\nf\nc\nf\nc\nf\nc\nf\nc\nf\nc\n");
  EXPECT_EQ(Pixel(205, 110), 15);  // row 8 of the stripes, below the canton
  EXPECT_EQ(Pixel(205, 111), 12);
  EXPECT_EQ(CountColour(205, 103, 214, 109, 9), 35);
}

TEST_F(WidgetsTest, SmileyIsAYellowFaceWithEyesAndMouth) {
  FillBox(0, 0, 639, 479, LightGrey);
  DrawSmiley(100, 100);
  EXPECT_EQ(Pixel(110, 104), 14);
  EXPECT_EQ(Pixel(115, 110), 14);  // the radius line is painted over
  EXPECT_EQ(Dump(105, 107, 106, 108), "00\n00\n");
  EXPECT_EQ(Dump(114, 107, 115, 108), "00\n00\n");
  EXPECT_EQ(Pixel(110, 115), 0);  // the bottom of the mouth, 6 below (110, 109)
  EXPECT_EQ(Pixel(110, 120), 0);  // the face's outline
  EXPECT_EQ(Pixel(94, 94), 0);    // the panel's outline
}

// A click on the warning's OK is a key that closes it; a click elsewhere on
// the box, or around it, is nothing. Once gone, the box takes no clicks.
TEST_F(WidgetsTest, WarningOkTakesAClickAndNothingElseDoes) {
  // The box at (150, 160): OK at (285, 250)-(354, 274), the close box at (159, 168).
  Start("click 200 210\nclick 20 20\nclick 320 262\nkey z\n");
  ShowWarning(150, 160, MessageBlock{"Line one", "Line two"});
  EXPECT_EQ(plat::HeadlessKeysTaken(), 3u);
  uint8_t code = 0;
  ReadKeyCode(code);
  EXPECT_EQ(code, 'z');
  ASSERT_TRUE(testsupport::NoClicksIn(140, 150, 510, 300));

  Start("click 169 177\n");  // the close box: Esc, which any key is
  ShowWarning(150, 160, MessageBlock{});
  EXPECT_EQ(plat::HeadlessKeysTaken(), 1u);
  EXPECT_FALSE(plat::QuitRequested());
}

TEST_F(WidgetsTest, ConfirmButtonsAnswerAtOnceAndTheBoxLeavesNoClicks) {
  struct Case {
    const char* script;
    bool answer;
  } cases[] = {
      {"click 270 252\n", true},                        // OK
      {"click 355 252\n", false},                       // Cancel
      {"key Right\nclick 270 252\n", true},             // OK, though Cancel had the focus
      {"key Right\nkey Left\nclick 355 252\n", false},  // the focus redrew Cancel: still clickable
      {"click 229 167\n", false},                       // the close box: Esc
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Start(std::string(c.script) + "key z\n");
    FillBox(0, 0, 639, 479, LightGrey);
    EXPECT_EQ(ConfirmBox(210, 150, "Title", MessageBlock{"Sure", "?"}), c.answer);
    uint8_t code = 0;
    ReadKeyCode(code);
    EXPECT_EQ(code, 'z');
    ASSERT_TRUE(testsupport::NoClicksIn(190, 130, 430, 300));
  }
}

}  // namespace
