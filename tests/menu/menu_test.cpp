// The menu bar's rules: navigation, hot keys, dispatch, the exit question,
// and what each pull-down looks like in both languages.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "menu/menu.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "screen/keys_colours.h"
#include "screen/run_state.h"
#include "screen/services.h"
#include "screen/tis620.h"
#include "screen/widgets.h"
#include "shell/screens.h"
#include "tests/support/support.h"

namespace {

using testsupport::CountColour;
using testsupport::Pixel;

// Which commands ran, as "m.item", and whether the pull-down was still on
// screen when they started.
std::vector<std::string> ran;
std::vector<bool> menu_visible_at_start;

template <int M, int Item>
void Record() {
  ran.push_back(std::to_string(M) + "." + std::to_string(Item));
  // The body of every pull-down is white at (x1 + 5, y2 - 3); the main
  // screen there is light grey.
  menu_visible_at_start.push_back(Pixel(Menus[M].x1 + 5, Menus[M].y2 - 3) == 15);
}

template <int M, int... Items>
void WireMenu(std::integer_sequence<int, Items...>) {
  (SetMenuCommand(M, Items + 1, Record<M, Items + 1>), ...);
}

void WireRecorders() {
  WireMenu<1>(std::make_integer_sequence<int, 5>{});
  WireMenu<2>(std::make_integer_sequence<int, 5>{});
  WireMenu<3>(std::make_integer_sequence<int, 5>{});
  WireMenu<4>(std::make_integer_sequence<int, 5>{});
  WireMenu<5>(std::make_integer_sequence<int, 5>{});
}

void ClearCommands() {
  for (int m = 1; m <= 5; ++m)
    for (int i = 1; i <= 5; ++i) SetMenuCommand(m, i, nullptr);
}

// A pixel of the highlight bar's row for an item, left of every caption.
int BarPixel(const std::vector<uint8_t>& screen, int m, int item) {
  const int x = Menus[m].x1 + 3, y = Menus[m].y1 + 20 * item - 10;
  return screen[static_cast<size_t>(y) * plat::ScreenWidth + x];
}

class MenuTest : public ::testing::Test {
 protected:
  // The main screen with its bar, as start-up leaves it, and these keys.
  void Start(const std::string& script = "") {
    testsupport::StartHeadless(script);
    testsupport::RecordScreens();
    ran.clear();
    menu_visible_at_start.clear();
    ClearCommands();
    WireRecorders();
    UpdateSoundCaption();
    DrawMainScreen();
    DrawMenuBar();
    DrawButton(449, 34, std::string(22, ' '), 10);
    main_screen = testsupport::ScreenNow();
  }
  void TearDown() override { ClearCommands(); }

  std::vector<uint8_t> main_screen;
};

// --- Navigation ---------------------------------------------------------------

struct NavCase {
  const char* open;  // the key handed to MainKey, by its script name
  const char* keys;
  int menu, item;  // CurrentMenu and its SelectedItem afterwards
};

void PrintTo(const NavCase& c, std::ostream* os) { *os << c.open << " " << c.keys; }

uint8_t CodeOf(const char* alt_key) {
  plat::PcKey key{};
  EXPECT_TRUE(plat::PcKeyFromName(alt_key, key)) << alt_key;
  return key.scan;
}

class MenuNavigation : public MenuTest, public ::testing::WithParamInterface<NavCase> {};

TEST_P(MenuNavigation, EndsOnMenuAndItem) {
  const NavCase& c = GetParam();
  Start(std::string("key ") + c.keys + "\n");
  MainKey(CodeOf(c.open));
  EXPECT_EQ(CurrentMenu, c.menu);
  EXPECT_EQ(SelectedItem[c.menu], c.item);
  EXPECT_EQ(MenuOpen, 0);
  // Leaving puts back every pixel: the pull-down goes and the title is normal.
  EXPECT_TRUE(testsupport::ScreenNow() == main_screen);
}

INSTANTIATE_TEST_SUITE_P(
    MenuKeys, MenuNavigation,
    ::testing::Values(NavCase{"Alt+F", "Up", 1, 5},                        // Up on item 1 wraps to the last
                      NavCase{"Alt+F", "Down Down Down Down Down", 1, 1},  // Down on the last wraps to 1
                      NavCase{"Alt+F", "PgDn", 1, 5}, NavCase{"Alt+F", "Down Down PgUp", 1, 1},
                      NavCase{"Alt+L", "PgDn", 2, 2}, NavCase{"Alt+L", "Down", 2, 2},  // two items
                      NavCase{"Alt+L", "Down Down", 2, 1}, NavCase{"Alt+L", "Up", 2, 2},
                      NavCase{"Alt+L", "PgDn PgDn", 2, 2}, NavCase{"Alt+L", "PgUp", 2, 1},
                      NavCase{"Alt+T", "Right", 1, 1}, NavCase{"Alt+F", "Left", 5, 1},  // around the ends
                      NavCase{"Alt+R", "Right Right", 5, 1}, NavCase{"Alt+F", "End", 5, 1},
                      NavCase{"Alt+O", "Home", 1, 1}, NavCase{"Alt+F", "Alt+O", 4, 1},
                      NavCase{"Alt+F", "Alt+9", 4, 1},  // the key of the Thai letter
                      NavCase{"Alt+F", "Alt+V Alt+M", 2, 1},
                      NavCase{"Alt+F", "P H", 1, 1},                   // plain letters are no arrows here
                      NavCase{"Alt+F", "Down Right Down Left", 1, 2},  // each menu keeps its item
                      NavCase{"Alt+M", "Down Alt+F", 1, 1}),
    [](const ::testing::TestParamInfo<NavCase>& case_info) {
      return testsupport::CaseName(case_info.index, std::string(case_info.param.open) + " " + case_info.param.keys);
    });

TEST_F(MenuTest, EachMenuKeepsItsHighlightWhenLeft) {
  Start("key Down Down Right Down Esc\n");
  MainKey(33);
  EXPECT_EQ(SelectedItem[1], 3);
  EXPECT_EQ(SelectedItem[2], 2);
  // Reopened later, it shows the item last highlighted.
  Start("key a\n");
  SelectedItem[1] = 3;
  MainKey(27);
  ASSERT_EQ(testsupport::Recorded("k").size(), 1u);
  const std::vector<uint8_t>& open = testsupport::Recorded("k")[0]->pixels;
  EXPECT_EQ(BarPixel(open, 1, 3), MenuColour);
  EXPECT_EQ(BarPixel(open, 1, 1), 15);
  EXPECT_EQ(BarPixel(open, 1, 2), 15);
}

TEST_F(MenuTest, EscAtTheMainLevelFirstOpensFileWithItsFirstItem) {
  Start("key a\n");
  MainKey(27);
  ASSERT_EQ(testsupport::Recorded("k").size(), 1u);
  const std::vector<uint8_t>& open = testsupport::Recorded("k")[0]->pixels;
  EXPECT_EQ(CurrentMenu, 1);
  EXPECT_EQ(BarPixel(open, 1, 1), 1);  // MenuColour starts blue
  for (int item = 2; item <= 5; ++item) EXPECT_EQ(BarPixel(open, 1, item), 15);
  // Its title is pressed: the light edge turned dark grey.
  EXPECT_EQ(open[35 * plat::ScreenWidth + 10], 8);
  EXPECT_EQ(main_screen[35 * plat::ScreenWidth + 10], 15);
}

TEST_F(MenuTest, HighlightInMenuColourZeroIsBlackWithWhiteText) {
  Start("key a\n");
  MenuColour = 0;
  MainKey(38);
  const std::vector<uint8_t>& open = testsupport::Recorded("k").at(0)->pixels;
  EXPECT_EQ(BarPixel(open, 2, 1), 0);
  int white = 0;
  for (int y = 59; y <= 78; ++y)
    for (int x = 104; x <= 260; ++x) white += open[static_cast<size_t>(y) * plat::ScreenWidth + x] == 15;
  EXPECT_GT(white, 0);
}

// Home and End close and reopen even the menu that is open; the Alt key of
// the open menu does nothing at all. A mark painted inside the pull-down
// after the first key shows which: a redrawn pull-down loses it.
TEST_F(MenuTest, HomeReopensTheOpenMenuButItsOwnAltKeyDoesNothing) {
  struct Case {
    uint8_t open_code;
    const char* second_key;
    bool redrawn;
  } cases[] = {{33, "Home", true},   {20, "End", true},    {33, "Alt+F", false},
               {33, "Alt+A", false}, {20, "Alt+T", false}, {33, "Alt+L", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.second_key);
    Start(std::string("key a ") + c.second_key + " b\n");
    const int m = c.open_code == 33 ? 1 : 5;
    testsupport::OnKeyRecorded([m](int index) {
      if (index == 0) plat::PutPixel(Menus[m].x2 - 4, Menus[m].y2 - 4, 13);
    });
    MainKey(c.open_code);
    ASSERT_EQ(testsupport::Recorded("k").size(), 3u);
    const std::vector<uint8_t>& after = testsupport::Recorded("k")[2]->pixels;
    const bool mark_left = after[static_cast<size_t>(Menus[m].y2 - 4) * plat::ScreenWidth + Menus[m].x2 - 4] == 13;
    EXPECT_EQ(mark_left, !c.redrawn);
  }
}

TEST_F(MenuTest, PlainCodesAtTheMainLevelActLikeTheirAltKeys) {
  struct Case {
    uint8_t code;
    int menu;  // opened, or 0 for none
  } cases[] = {{33, 1}, {'!', 1}, {30, 1}, {'&', 2}, {'2', 2}, {19, 3},  {23, 3}, {24, 4}, {128, 4},
               {20, 5}, {'/', 5}, {47, 5}, {27, 1},  {13, 0},  {'a', 0}, {72, 0}, {80, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.code));
    Start("key x\n");
    MainKey(c.code);
    // An opened menu reads the waiting key; otherwise it stays unread.
    EXPECT_EQ(testsupport::Recorded("k").size(), c.menu ? 1u : 0u);
    EXPECT_EQ(CurrentMenu, c.menu ? c.menu : 1);
    EXPECT_TRUE(testsupport::ScreenNow() == main_screen);
    EXPECT_EQ(ExitRequested, 0);
  }
}

TEST_F(MenuTest, MinusAtTheMainLevelAsksToLeaveLikeAltX) {
  struct Case {
    const char* answer;
    uint8_t exit;
  } cases[] = {{"p", 0}, {"Esc", 0}, {"9", 1}, {"Enter", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    Start(std::string("key ") + c.answer + "\n");
    MainKey('-');
    EXPECT_EQ(testsupport::Recorded("k").size(), 1u);
    EXPECT_EQ(ExitRequested, c.exit);
    EXPECT_TRUE(testsupport::ScreenNow() == main_screen);
  }
}

// --- Commands and the exit question -----------------------------------------

TEST_F(MenuTest, EnterRunsTheHighlightedItemsCommandAndReopensTheMenu) {
  Start("key Down Enter Right Enter End Down Enter\n");
  MainKey(33);
  EXPECT_EQ(ran, (std::vector<std::string>{"1.2", "2.1", "5.2"}));
  // Only the tip item is closed by the menu itself; the others close it first.
  EXPECT_EQ(menu_visible_at_start, (std::vector<bool>{true, true, false}));
  // After each command the menu is open again with the same item.
  ASSERT_EQ(testsupport::Recorded("k").size(), 7u);
  EXPECT_EQ(BarPixel(testsupport::Recorded("k")[2]->pixels, 1, 2), MenuColour);
  EXPECT_EQ(CurrentMenu, 5);
  EXPECT_TRUE(testsupport::ScreenNow() == main_screen);
}

TEST_F(MenuTest, AnItemWithoutACommandDoesNothing) {
  Start("key Enter Down Enter a\n");
  ClearCommands();
  MainKey(47);
  ASSERT_EQ(testsupport::Recorded("k").size(), 4u);
  EXPECT_TRUE(testsupport::Recorded("k")[1]->pixels == testsupport::Recorded("k")[0]->pixels);
  EXPECT_TRUE(testsupport::ScreenNow() == main_screen);
}

TEST_F(MenuTest, CloseMenuWithNothingOpenLeavesTheScreenAlone) {
  // The tip of the day closes the menu first, also at start-up.
  Start();
  plat::PutPixel(20, 70, 13);
  const std::vector<uint8_t> before = testsupport::ScreenNow();
  CloseMenu();
  CloseMenu();
  EXPECT_TRUE(testsupport::ScreenNow() == before);
}

TEST_F(MenuTest, AltXAnsweredWithCancelLeavesTheSameMenuAndItem) {
  for (const char* cancel : {"p", "Esc", "Right Enter"}) {
    SCOPED_TRACE(cancel);
    Start(std::string("key Down Down Alt+X ") + cancel + " a\n");
    MainKey(38 /* Lessons */);
    const size_t keys = testsupport::Recorded("k").size();
    ASSERT_GE(keys, 4u);
    EXPECT_EQ(ExitRequested, 0);
    EXPECT_EQ(CurrentMenu, 2);
    EXPECT_EQ(SelectedItem[2], 1);
    // The last key found the screen as it was before Alt+X.
    EXPECT_TRUE(testsupport::Recorded("k")[keys - 1]->pixels == testsupport::Recorded("k")[2]->pixels);
  }
}

TEST_F(MenuTest, ExitConfirmedEndsTheMenuAfterItReopensOnce) {
  struct Case {
    const char* keys;  // the last key must stay unread
    size_t keys_read;
  } cases[] = {{"Up Enter 9 a", 3}, {"Up Enter Enter a", 3}, {"Down Alt+X 9 a", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Start(std::string("key ") + c.keys + "\n");
    MainKey(33);
    EXPECT_EQ(ExitRequested, 1);
    EXPECT_EQ(testsupport::Recorded("k").size(), c.keys_read);
    EXPECT_TRUE(testsupport::ScreenNow() == main_screen);
  }
}

TEST_F(MenuTest, ConfirmExitBeepsOnlyWithSound) {
  for (const uint8_t sound : {uint8_t{0}, uint8_t{1}}) {
    Start("key Esc\n");
    SoundOn = sound;
    ConfirmExit();
    EXPECT_EQ(plat::HeadlessTones().size(), sound ? 2u : 0u);
    EXPECT_EQ(LastWindowLines()[0], Tis("   ยกเลิกการทำงานทั้งหมด"));
    EXPECT_EQ(LastWindowLines()[1], "?");
  }
}

// --- Captions and languages --------------------------------------------------

TEST_F(MenuTest, CaptionsFollowTheMenuLanguageAndOnlyTheItemsOfEachMenu) {
  Start();
  MenuLanguage = 1;
  EXPECT_EQ(MenuCaption(1, 0), Tis("   แฟ้ม   "));
  EXPECT_EQ(MenuCaption(4, 5), " Use english menu");
  MenuLanguage = 2;
  EXPECT_EQ(MenuCaption(1, 0), "   File   ");
  EXPECT_EQ(MenuCaption(4, 5), Tis(" ใช้เมนูภาษาไทย"));
  EXPECT_EQ(MenuCaption(1, 5), " Exit\0033\x03           Alt-X");
  // A language byte that is neither 1 nor 2 shows English.
  MenuLanguage = 7;
  EXPECT_EQ(MenuCaption(3, 0), "  Report  ");
  for (int m = 1; m <= 5; ++m) {
    EXPECT_EQ(MenuCaption(m, 0).size(), 10u);
    for (int i = Menus[m].itemCount + 1; i <= 5; ++i) {
      EXPECT_EQ(Menus[m].caption[i][0], "");
      EXPECT_EQ(Menus[m].captionX[i], 0);
    }
  }
}

TEST_F(MenuTest, SoundCaptionRewritesOnlyTheCurrentLanguage) {
  Start();
  struct Case {
    uint8_t language, sound;
    std::string thai, english;
  } cases[] = {
      {1, 1, Tis(" เสียง\0033\x03             เปิด\0030"), " Sound"},
      {1, 0, Tis(" เสียง\0033\x03             ปิด\0030"), " Sound"},
      {2, 1, Tis(" เสียง "), " Sound\0033\x03            On\0030"},
      {2, 0, Tis(" เสียง "), " Sound\0033\x03            Off\0030"},
  };
  for (const Case& c : cases) {
    ResetMenus();
    MenuLanguage = c.language;
    SoundOn = c.sound;
    UpdateSoundCaption();
    EXPECT_EQ(Menus[4].caption[1][0], c.thai);
    EXPECT_EQ(Menus[4].caption[1][1], c.english);
  }
}

void SwitchLanguage() {
  CloseMenu();
  MenuLanguage = MenuLanguage == ThaiMenus ? EnglishMenus : ThaiMenus;
  UpdateSoundCaption();
  DrawMenuBar();
}

TEST_F(MenuTest, LanguageSwitchRedrawsTheBarAndReopensOptionsInTheNewLanguage) {
  // What the English main screen looks like with Options open on item 5.
  Start();
  MenuLanguage = 2;
  UpdateSoundCaption();
  DrawMenuBar();
  CurrentMenu = 4;
  SelectedItem[4] = 5;
  OpenMenu(4);
  const std::vector<uint8_t> expected = testsupport::ScreenNow();

  Start("key Alt+O PgDn Enter a\n");
  SetMenuCommand(4, 5, SwitchLanguage);
  MainKey(27);
  ASSERT_EQ(testsupport::Recorded("k").size(), 4u);
  EXPECT_EQ(MenuLanguage, 2);
  EXPECT_TRUE(testsupport::Recorded("k")[3]->pixels == expected);
}

TEST_F(MenuTest, ResetPutsTheMenuStateBack) {
  Start("key Down Right\n");
  MainKey(33);
  MenuOpen = 1;
  ExitRequested = 1;
  ResetMenus();
  EXPECT_EQ(MenuOpen, 0);
  EXPECT_EQ(CurrentMenu, 1);
  EXPECT_EQ(ExitRequested, 0);
  for (int m = 1; m <= 5; ++m) EXPECT_EQ(SelectedItem[m], 1);
}

// --- What the pull-downs look like ------------------------------------------

TEST_F(MenuTest, EveryPullDownInBothLanguages) {
  for (const uint8_t language : {ThaiMenus, EnglishMenus}) {
    for (int m = 1; m <= 5; ++m) {
      const std::string name = std::string("menu-") + (language == 1 ? "thai-" : "english-") + std::to_string(m);
      SCOPED_TRACE(name);
      Start();
      MenuLanguage = language;
      SoundOn = 1;
      UpdateSoundCaption();
      DrawMenuBar();
      CurrentMenu = static_cast<uint8_t>(m);
      SelectedItem[m] = static_cast<uint8_t>(m == 1 ? 5 : 2);
      OpenMenu(m);
      EXPECT_TRUE(testsupport::MatchesGolden(name));
      CloseMenu();
    }
  }
}

TEST_F(MenuTest, ExitConfirmationWithEitherButtonFocused) {
  for (const uint8_t language : {ThaiMenus, EnglishMenus}) {
    Start("key Right Esc\n");
    MenuLanguage = language;
    DrawMenuBar();
    ConfirmExit();
    ASSERT_EQ(testsupport::Recorded("k").size(), 2u);
    const std::string prefix = language == 1 ? "menu-exit-thai-" : "menu-exit-english-";
    testsupport::ShowPixels(testsupport::Recorded("k")[0]->pixels);
    EXPECT_TRUE(testsupport::MatchesGolden(prefix + "ok"));
    testsupport::ShowPixels(testsupport::Recorded("k")[1]->pixels);
    EXPECT_TRUE(testsupport::MatchesGolden(prefix + "cancel"));
  }
}

// --- Clicks ------------------------------------------------------------------

// The centre of a menu's title on the bar and of one of its items.
std::string ClickTitle(int m) { return "click " + std::to_string(Menus[m].captionX[0] + 40) + " 45\n"; }
std::string ClickItem(int m, int item) {
  return "click " + std::to_string(Menus[m].x1 + 40) + " " + std::to_string(Menus[m].y1 + 20 * item - 10) + "\n";
}

// The main loop's one step: a key code read and handed to MainKey.
void MainStep() {
  uint8_t code = 0;
  ReadKeyCode(code);
  MainKey(code);
}

// The key a script still holds after the menu has let go.
uint8_t NextCode() {
  uint8_t code = 0;
  ReadKeyCode(code);
  return code;
}

TEST_F(MenuTest, AClickOnATitleOpensItsMenuAndOnAnItemRunsIt) {
  ResetMenus();
  for (int m = 1; m <= 5; ++m) {
    for (int item = 1; item <= Menus[m].itemCount; ++item) {
      if (m == 1 && item == 5) continue;  // Exit asks first (below)
      SCOPED_TRACE(std::to_string(m) + "." + std::to_string(item));
      // Another item highlighted first: the click finds its own item anyway.
      Start(ClickTitle(m) + "key Down\n" + ClickItem(m, item) + "key Esc z\n");
      MainStep();
      EXPECT_EQ(ran, std::vector<std::string>{std::to_string(m) + "." + std::to_string(item)});
      EXPECT_EQ(CurrentMenu, m);
      EXPECT_EQ(SelectedItem[m], item);
      EXPECT_EQ(NextCode(), 'z');
      EXPECT_TRUE(testsupport::ScreenNow() == main_screen);
    }
  }
}

TEST_F(MenuTest, ExitByClicksAsksAndTheButtonsAnswer) {
  ResetMenus();
  // OK of the exit question at (210, 150) is at (235, 240), Cancel at (320, 240).
  Start(ClickTitle(1) + ClickItem(1, 5) + "click 270 252\nkey z\n");
  MainStep();
  EXPECT_EQ(ExitRequested, 1);
  EXPECT_EQ(NextCode(), 'z');

  Start(ClickTitle(1) + ClickItem(1, 5) + "click 355 252\nkey Esc z\n");
  MainStep();
  EXPECT_EQ(ExitRequested, 0);
  EXPECT_EQ(SelectedItem[1], 5);
  EXPECT_EQ(NextCode(), 'z');

  // The box's close box is Esc, which is Cancel.
  Start("click 229 167\nkey z\n");
  MainKey('-');
  EXPECT_EQ(ExitRequested, 0);
  EXPECT_EQ(NextCode(), 'z');
  EXPECT_TRUE(testsupport::ScreenNow() == main_screen);
}

TEST_F(MenuTest, ClicksWhileAMenuIsOpen) {
  ResetMenus();
  struct Case {
    const char* what;
    std::string clicks;  // after File was opened by its title
    int menu;            // CurrentMenu when the menu has closed
    int file_item;       // SelectedItem of File then
  } cases[] = {
      {"another title opens its menu; outside closes it", ClickTitle(3) + "click 600 300\n", 3, 1},
      {"the open menu's own title closes it", ClickTitle(1), 1, 1},
      {"the pull-down's border and shadow take no click", "click 8 100\nclick 188 162\nkey Down Esc\n", 1, 2},
      {"the filler button is outside the pull-down", "click 540 45\n", 1, 1},
      {"the main window's close box is Esc", "click 19 17\n", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start(ClickTitle(1) + c.clicks + "key z\n");
    MainStep();
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(MenuOpen, 0);
    EXPECT_EQ(CurrentMenu, c.menu);
    EXPECT_EQ(SelectedItem[1], c.file_item);
    EXPECT_EQ(NextCode(), 'z');  // the menu closed by the clicks, not by the script's end
    EXPECT_TRUE(testsupport::ScreenNow() == main_screen);
  }
}

// A rectangle that should take clicks, and the first key a click there gives.
struct ClickArea {
  int x1, y1, x2, y2;
  uint8_t character, scan;
  bool Has(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

// Over the whole screen, on a grid: a click inside one of the areas (the
// last listed wins) gives its key; elsewhere it gives `none`, but nothing
// inside `quiet`.
void ExpectClicks(const std::vector<ClickArea>& areas, plat::PcKey none, const ClickArea* quiet) {
  for (int y = 0; y < 480; y += 3) {
    for (int x = 0; x < 640; x += 3) {
      plat::PcKey want = quiet && quiet->Has(x, y) ? plat::PcKey{0, 0} : none;
      for (const ClickArea& a : areas)
        if (a.Has(x, y)) want = {a.character, a.scan};
      const plat::ClickKeys got = plat::ClickAt(x, y);
      const plat::PcKey first = got.count > 0 ? got.keys[0] : plat::PcKey{0, 0};
      ASSERT_TRUE(first.character == want.character && first.scan == want.scan)
          << "at " << x << "," << y << ": " << int(first.character) << "/" << int(first.scan);
    }
  }
}

// The keys a click gives at the main level and with File open, against the
// rectangles that should take clicks: nothing elsewhere takes one.
TEST_F(MenuTest, NothingElsewhereTakesAClick) {
  ResetMenus();
  Start();
  std::vector<ClickArea> main_level = {{8, 7, 30, 28, KeyEsc, 1}};  // the main window's close box
  const uint8_t hot[6] = {0, KeyAltF, KeyAltL, KeyAltR, KeyAltO, KeyAltT};
  for (int m = 1; m <= 5; ++m)
    main_level.push_back({Menus[m].captionX[0] - 1, 33, Menus[m].captionX[0] + 86, 58, 0, hot[m]});
  ExpectClicks(main_level, {0, 0}, nullptr);

  // File open: its title is Esc, its items begin with PgUp or PgDn, the
  // pull-down and its shadow take nothing else, and outside is Esc.
  CurrentMenu = 1;
  OpenMenu(1);
  std::vector<ClickArea> open = main_level;
  open[1].character = KeyEsc;
  open[1].scan = 1;
  const ClickArea pull_down = {Menus[1].x1, Menus[1].y1, Menus[1].x2 + 3, Menus[1].y2 + 3, 0, 0};
  for (int item = 1; item <= 5; ++item)
    open.push_back(
        {Menus[1].x1 + 1, 39 + 20 * item, Menus[1].x2 - 1, 58 + 20 * item, 0, item <= 3 ? KeyPgUp : KeyPgDn});
  ExpectClicks(open, {KeyEsc, 1}, &pull_down);
  CloseMenu();
  DrawMenuTitle(1);
  ExpectClicks(main_level, {0, 0}, nullptr);
}

}  // namespace
