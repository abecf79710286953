// The title screen and the main screen behind the menu bar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/menu.h"
#include "platform/platform.h"
#include "screen/run_state.h"
#include "screen/services.h"
#include "screen/widgets.h"
#include "shell/screens.h"
#include "tests/support/support.h"

namespace {

using testsupport::CountColour;
using testsupport::Pixel;

TEST(TitleScreen, LooksAsDrawnAndAnyKeyLeavesIt) {
  testsupport::StartHeadless("key F1\nkey a\n");
  testsupport::RecordScreens();
  ShowTitleScreen(140, 125);
  ASSERT_EQ(testsupport::Recorded("k").size(), 1u);
  // Neither byte of the extended key reaches the menu system.
  uint8_t code = 0;
  ReadKeyCode(code);
  EXPECT_EQ(code, 'a');
  EXPECT_EQ(KeyExtended, 0);
  testsupport::ShowPixels(testsupport::Recorded("k")[0]->pixels);
  // The cyan panel, and the yellow title words inside it.
  EXPECT_EQ(Pixel(480, 250), 3);
  EXPECT_GT(CountColour(150, 130, 480, 200, 14), 0);
  EXPECT_EQ(CountColour(0, 0, 138, 479, 0), 139 * 480);
  EXPECT_TRUE(testsupport::MatchesGolden("title-screen"));
}

// A click anywhere goes on as a key does, and goes no further either; the
// main screen drawn over it takes the title's click away.
TEST(TitleScreen, AClickAnywhereLeavesIt) {
  for (const char* click : {"click 0 0\n", "click 320 240\n", "click 639 479\n"}) {
    testsupport::StartHeadless(std::string(click) + "key a\n");
    ShowTitleScreen(140, 125);
    uint8_t code = 0;
    ReadKeyCode(code);
    EXPECT_EQ(code, 'a') << click;
    DrawMainScreen();
    EXPECT_EQ(plat::ClickAt(320, 240).count, 0) << click;
  }
}

TEST(MainScreen, ShowsTheFlagOfTheKeyboardModeAndEnglishLabels) {
  struct Case {
    uint8_t mode, language;
    const char* golden;
    int flag_middle;  // colour of the badge's middle row
  } cases[] = {{1, 1, "main-thai-flag", 1}, {0, 1, "main-english-flag", 12}, {0, 2, "main-english-menus", 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    testsupport::StartHeadless();
    ThaiKeyboardMode = c.mode;
    MenuLanguage = c.language;
    UpdateSoundCaption();
    DrawMainScreen();
    EXPECT_EQ(Pixel(620, 17), c.flag_middle);
    EXPECT_EQ(Pixel(320, 200), 7);  // the body
    EXPECT_EQ(Pixel(320, 32), 8);   // the sunken work-area frame
    EXPECT_EQ(Pixel(320, 444), 15);
    EXPECT_EQ(CountColour(101, 451, 269, 470, 8), 169 * 20);  // the empty name box
    // With the bar, as start-up leaves the screen.
    DrawMenuBar();
    ButtonPressed = 0;
    DrawButton(449, 34, std::string(22, ' '), 10);
    EXPECT_TRUE(testsupport::MatchesGolden(c.golden));
  }
}

}  // namespace
