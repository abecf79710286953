// The About box and the tip of the day: which tip comes next across runs,
// where its lines go, what counts as a marker, a tip file that ends early,
// and the About box in both menu languages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/menu.h"
#include "screen/keys_colours.h"
#include "screen/markup.h"
#include "screen/run_state.h"
#include "screen/services.h"
#include "screen/tis620.h"
#include "screen/widgets.h"
#include "shell/screens.h"
#include "tests/support/flow_support.h"
#include "tests/support/support.h"

namespace {

using testsupport::TempDir;

// The white page of the tip box with these lines on it, drawn here.
void DrawTipPage(const std::vector<std::string>& lines) {
  FillBox(156, 141, 484, 294, White);
  SetColour(Black);
  for (size_t i = 0; i < lines.size(); ++i) DrawMarkup(160, 145 + 22 * static_cast<int>(i), lines[i], false);
}

// Tip k of the numbered tip file reads "Tip k"; text before the first
// marker must never show.
std::string NumberedTips() {
  std::vector<std::vector<std::string>> tips;
  for (int k = 1; k <= 25; ++k) tips.push_back({"Tip " + std::to_string(k)});
  return "Before the first marker\r\n" + flowtest::MarkedFile(tips, "[TIP]");
}

int ShownTip(const std::vector<uint8_t>& shot) {
  for (int k = 1; k <= 25; ++k) {
    DrawTipPage({"Tip " + std::to_string(k)});
    if (testsupport::SameArea(shot, 156, 141, 484, 294)) return k;
  }
  return -1;
}

// With tip 24 shown last, the start-up shows tip 25, the Tip command later
// in the run wraps to tip 1, and 1 is what the next run starts from.
TEST(TipOfTheDayTest, SequenceAcrossRuns) {
  TempDir dir;
  dir.Write("TIP.DAT", NumberedTips());
  dir.Write("KLtt.ini", flowtest::Settings(1, 0, 1, 2, 24));
  const std::string script =
      "key Space\nshot start\nkey Space\n"
      "key Alt+T Down Enter\nshot later\nkey Space\n";
  ASSERT_EQ(testsupport::RunReplay(script, "--shots ."), 0) << dir.Read("replay.err");
  const std::vector<uint8_t> start = testsupport::LoadPng("start");
  const std::vector<uint8_t> later = testsupport::LoadPng("later");
  testsupport::StartHeadless();
  EXPECT_EQ(ShownTip(start), 25);
  EXPECT_EQ(ShownTip(later), 1);
  EXPECT_EQ(dir.Read("KLtt.ini"), flowtest::Settings(1, 0, 1, 2, 1));

  // The next run goes on with tip 2.
  ASSERT_EQ(testsupport::RunReplay("key Space\nshot next\nkey Space\n", "--shots ."), 0);
  const std::vector<uint8_t> next = testsupport::LoadPng("next");
  testsupport::StartHeadless();
  EXPECT_EQ(ShownTip(next), 2);
  EXPECT_EQ(dir.Read("KLtt.ini"), flowtest::Settings(1, 0, 1, 2, 2));
}

// Which lines a tip shows, one every 22 pixels from y = 145, for tip files
// of several shapes; a file that ends before the tip (or before its closing
// marker) ends the tip there.
TEST(TipOfTheDayTest, TipLines) {
  struct Case {
    const char* what;
    std::string file;
    uint8_t tip_before;
    std::vector<std::string> shown;
    uint8_t tip_after;
  };
  const std::string three = flowtest::CrLf({"Never shown", "[TIP]", "one", "two", "three", "[TIP]", "x", "[TIP]"});
  const Case cases[] = {
      {"three lines, text before the first marker", three, 0, {"one", "two", "three"}, 1},
      {"25 wraps to 1", three, 25, {"one", "two", "three"}, 1},
      {"an out-of-range number starts again at 1", three, 255, {"one", "two", "three"}, 1},
      {"marker look-alikes are text",
       flowtest::CrLf({"[TIP]", "[TIP] ", "[tip]", " [TIP]", "end", "[TIP]"}),
       0,
       {"[TIP] ", "[tip]", " [TIP]", "end"},
       1},
      {"a file that ends before the tip", three, 4, {}, 5},
      {"a last tip without its closing marker", flowtest::CrLf({"[TIP]", "a", "[TIP]", "b", "c"}), 1, {"b", "c"}, 2},
      {"an empty file", "", 0, {}, 1},
      {"a Thai tip",
       flowtest::CrLf({"[TIP]", Tis("กดปุ่ม ") + "\0034Esc\0030" + Tis(" เพื่อเปิดเมนู"), "[TIP]"}),
       0,
       {Tis("กดปุ่ม ") + "\0034Esc\0030" + Tis(" เพื่อเปิดเมนู")},
       1},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.Write("TIP.DAT", c.file);
    testsupport::StartHeadless("key Space\nkey x\n");
    testsupport::RecordScreens();
    DrawMainScreen();
    TipNumber = c.tip_before;
    ShowTipOfTheDay();
    EXPECT_EQ(TipNumber, c.tip_after) << c.what;
    EXPECT_EQ(LastKey, ' ') << c.what;
    EXPECT_EQ(plat::ReadKey(), 'x') << c.what << ": one key closes the box";
    EXPECT_EQ(testsupport::CountColour(140, 100, 500, 350, 7), 361 * 251) << c.what << ": the box is gone";

    ASSERT_FALSE(testsupport::Recorded("wd").empty());
    const testsupport::RecordedScreen& waiting = *testsupport::Recorded("wd").front();
    EXPECT_EQ(waiting.kind, 'w') << c.what;
    DrawTipPage(c.shown);
    const std::vector<uint8_t> expected = testsupport::ScreenNow();
    testsupport::ShowRecorded(waiting);
    EXPECT_TRUE(testsupport::SameArea(expected, 156, 141, 484, 294)) << c.what;
  }
}

// The delivered first tip in the Thai menus, on the main screen.
TEST(TipOfTheDayTest, DeliveredTip) {
  TempDir dir;
  testsupport::StartHeadless("key Space\n");
  testsupport::RecordScreens();
  DrawMainScreen();
  DrawMenuBar();
  ShowTipOfTheDay();
  ASSERT_FALSE(testsupport::Recorded("wd").empty());
  testsupport::ShowRecorded(*testsupport::Recorded("wd").front());
  EXPECT_TRUE(testsupport::MatchesGolden("flow-tip"));
}

// The tip's OK takes a click, which closes it as a key does; a click on the
// page does nothing, and the box leaves no clicks behind.
TEST(TipOfTheDayTest, OkTakesAClick) {
  TempDir dir;
  // OK at (285, 315)-(354, 339).
  testsupport::StartHeadless("click 300 200\nclick 320 327\nkey x\n");
  DrawMainScreen();
  ShowTipOfTheDay();
  EXPECT_EQ(plat::HeadlessKeysTaken(), 2u);
  EXPECT_EQ(plat::ReadKey(), 'x');
  ASSERT_TRUE(testsupport::NoClicksIn(140, 100, 500, 350));
}

// The About box reads the same in both menu languages; only the title
// changes. Any key closes it and leaves the main body behind.
TEST(AboutBoxTest, SameTextsInBothLanguages) {
  TempDir dir;
  std::vector<uint8_t> shown[2];
  for (const uint8_t language : {ThaiMenus, EnglishMenus}) {
    testsupport::StartHeadless("key Down\n");
    testsupport::RecordScreens();
    MenuLanguage = language;
    DrawMainScreen();
    DrawMenuBar();
    CurrentMenu = 5;
    ShowAbout(145, 125);
    EXPECT_EQ(LastKey, 80) << "the extended key's code";
    EXPECT_EQ(testsupport::CountColour(145, 125, 495, 375, 7), 351 * 251) << "the box is gone";
    ASSERT_FALSE(testsupport::Recorded("wd").empty());
    shown[language - 1] = testsupport::Recorded("wd").front()->pixels;
  }
  testsupport::ShowPixels(shown[0]);
  EXPECT_TRUE(testsupport::MatchesGolden("flow-about"));
  testsupport::ShowPixels(shown[1]);
  EXPECT_TRUE(testsupport::SameArea(shown[0], 145, 125 + 30, 495, 375)) << "the body";
  EXPECT_FALSE(testsupport::SameArea(shown[0], 145, 125, 495, 125 + 29)) << "the title";
}

}  // namespace
