// The five option commands: sound, minimum speed, erasing every student,
// menu colour and menu language.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/menu.h"
#include "screen/keys_colours.h"
#include "screen/markup.h"
#include "screen/run_state.h"
#include "screen/tis620.h"
#include "screen/widgets.h"
#include "shell/options.h"
#include "shell/screens.h"
#include "tests/support/flow_support.h"
#include "tests/support/support.h"

namespace {

using testsupport::TempDir;

// The headless tutor on its main screen with these keys, the Options menu
// as the one opened last, and every wait recorded.
void StartOptions(const std::string& script, uint8_t sound, uint8_t language = 1) {
  testsupport::StartHeadless(script);
  testsupport::RecordScreens();
  SoundOn = sound;
  MenuLanguage = language;
  CurrentMenu = 4;
  UpdateSoundCaption();
  DrawMainScreen();
  DrawMenuBar();
}

// The screen as it was while the command waited for its last key.
const testsupport::RecordedScreen* LastKeyWait() {
  const auto waits = testsupport::Recorded("w");
  return waits.empty() ? nullptr : waits.back();
}

// The sound toggle beeps 500 Hz for 100 ms whichever way it goes, and the
// Sound item then shows the new state in the current language.
TEST(OptionsTest, SoundToggle) {
  const std::string on_off = "\0033\x03";
  struct Case {
    uint8_t sound, language;
    std::string caption;
  };
  const Case cases[] = {
      {1, 1, Tis(" เสียง") + on_off + Tis("             ปิด") + "\0030"},
      {0, 1, Tis(" เสียง") + on_off + Tis("             เปิด") + "\0030"},
      {1, 2, " Sound" + on_off + "            Off\0030"},
      {0, 2, " Sound" + on_off + "            On\0030"},
  };
  for (const Case& c : cases) {
    StartOptions("", c.sound, c.language);
    ToggleSound();
    EXPECT_EQ(SoundOn, c.sound ? 0 : 1);
    EXPECT_EQ(MenuCaption(4, 1), c.caption);
    const std::vector<plat::ToneEvent>& tones = plat::HeadlessTones();
    ASSERT_EQ(tones.size(), 2u);
    EXPECT_EQ(tones[0].freq_hz, 500);
    EXPECT_EQ(tones[1].freq_hz, 0);
    EXPECT_EQ(tones[1].at_ms - tones[0].at_ms, 100);
  }
}

// The minimum speed moves live with the arrows (and H, P) within 20..80,
// beeps at a bound with sound on, keeps the value on Enter and puts the
// starting value back on Esc.
TEST(OptionsTest, MinimumSpeed) {
  struct Case {
    const char* what;
    int16_t start;
    uint8_t sound;
    std::string keys;
    int16_t shown;  // before the last key
    int16_t result;
    int beeps_1000;
  };
  const Case cases[] = {
      {"five up, Enter", 25, 1, "key Up Up Up Up Up Enter", 30, 30, 0},
      {"five up, Esc", 25, 1, "key Up Up Up Up Up Esc", 30, 25, 0},
      {"letters", 25, 1, "key H H P H Enter", 27, 27, 0},
      {"other keys ignored", 25, 1, "key Left Right PgUp a Space Enter", 25, 25, 0},
      {"up at 80", 80, 1, "key Up Enter", 80, 80, 1},
      {"up to 80 and on", 78, 1, "key Up Up Up Up Enter", 80, 80, 2},
      {"down at 20", 20, 1, "key Down Enter", 20, 20, 1},
      {"down at 20, sound off", 20, 0, "key Down Down Enter", 20, 20, 0},
      // The buttons take clicks: Up at (371, 240), Enter at (241, 240), Esc at (176, 240).
      {"clicks: up, up, Enter", 25, 1, "click 400 253\nclick 400 253\nclick 300 100\nclick 270 253", 27, 27, 0},
      {"clicks: down, Esc", 25, 1, "click 335 253\nclick 205 253", 24, 25, 0},
  };
  for (const Case& c : cases) {
    StartOptions(c.keys, c.sound);
    MinimumSpeed = c.start;
    SetMinimumSpeed();
    EXPECT_EQ(MinimumSpeed, c.result) << c.what;
    EXPECT_EQ(flowtest::Count(flowtest::HeadlessTonesOn(), 1000), c.beeps_1000) << c.what;
    EXPECT_EQ(testsupport::CountColour(145, 105, 465, 300, 7), 321 * 196) << c.what << ": the window is gone";

    // While the last key was awaited, the box showed the value reached.
    const testsupport::RecordedScreen* frame = LastKeyWait();
    ASSERT_NE(frame, nullptr);
    FillBox(301, 186, 354, 204, DarkGrey);
    DrawMarkup(335, 185, "\0036\x03" + std::to_string(c.shown), false);
    const std::vector<uint8_t> expected = testsupport::ScreenNow();
    testsupport::ShowRecorded(*frame);
    EXPECT_TRUE(testsupport::SameArea(expected, 301, 186, 354, 204)) << c.what;
  }
}

// The window as it waits for the last key, after five steps up.
TEST(OptionsTest, MinimumSpeedWindow) {
  StartOptions("key Up Up Up Up Up Enter", 1);
  MinimumSpeed = 25;
  SetMinimumSpeed();
  const testsupport::RecordedScreen* frame = LastKeyWait();
  ASSERT_NE(frame, nullptr);
  testsupport::ShowRecorded(*frame);
  EXPECT_TRUE(testsupport::MatchesGolden("flow-min-speed"));
}

// The colour swatches wrap from 0 to 14 and back; the chosen swatch sinks
// with a light grey rim and the preview bar shows the colour; Esc puts the
// starting colour back.
TEST(OptionsTest, MenuColour) {
  struct Case {
    const char* what;
    uint8_t start;
    std::string keys;
    uint8_t shown, result;
  };
  const Case cases[] = {
      {"left from 0", 0, "key Left Enter", 14, 14},
      {"right from 14", 14, "key Right Enter", 0, 0},
      {"moved, then Esc", 3, "key Right Right Esc", 5, 3},
      {"K and M as arrows", 6, "key K K M K Enter", 4, 4},
      {"other keys ignored", 6, "key Up Down a Enter", 6, 6},
      // A click on a swatch is the arrows to it the short way round and Enter.
      {"click on swatch 9 from 2", 2, "click 380 210", 9, 9},
      {"click on swatch 13 from 1, leftwards", 1, "click 500 215", 13, 13},
      {"click on the chosen swatch", 5, "click 250 199", 5, 5},
      {"click after arrows moved the mark", 0, "key Right Right\nclick 140 221", 1, 1},
      {"clicks between swatches and on the preview take nothing", 4, "click 125 210\nclick 300 248\nkey Enter", 4, 4},
      {"the close box is Esc", 4, "key Right\nclick 109 167", 5, 4},
  };
  for (const Case& c : cases) {
    StartOptions(c.keys, 1);
    MenuColour = c.start;
    ChooseMenuColour();
    EXPECT_EQ(MenuColour, c.result) << c.what;
    EXPECT_EQ(testsupport::CountColour(90, 150, 550, 275, 7), 461 * 126) << c.what << ": the window is gone";

    const testsupport::RecordedScreen* frame = LastKeyWait();
    ASSERT_NE(frame, nullptr);
    testsupport::ShowRecorded(*frame);
    EXPECT_EQ(testsupport::CountColour(222, 238, 418, 258, c.shown), 197 * 21) << c.what << ": preview";
    for (int i = 0; i <= 14; ++i) {
      const int x = 100 + 30 * i;
      const int rim = i == c.shown ? 7 : i;
      EXPECT_EQ(testsupport::Pixel(x, 200), rim) << c.what << ": swatch " << i;
      EXPECT_EQ(testsupport::Pixel(x + 20, 220), rim) << c.what << ": swatch " << i;
      EXPECT_EQ(testsupport::CountColour(x + 1, 201, x + 19, 219, i), 19 * 19) << c.what << ": swatch " << i;
    }
  }
}

// The window as it waits for Enter, having wrapped left from colour 0.
TEST(OptionsTest, MenuColourWindow) {
  StartOptions("key Left Enter", 1);
  MenuColour = 0;
  ChooseMenuColour();
  const testsupport::RecordedScreen* frame = LastKeyWait();
  ASSERT_NE(frame, nullptr);
  testsupport::ShowRecorded(*frame);
  EXPECT_TRUE(testsupport::MatchesGolden("flow-colour"));
}

// The language switch redraws the bar at once; item 5 then names the other
// language and the Sound item shows its state in the new language.
TEST(OptionsTest, MenuLanguage) {
  struct Case {
    uint8_t sound, from, to;
    std::string item5, sound_caption;
    int beeps_500;
  };
  const Case cases[] = {
      {1, 1, 2, Tis(" ใช้เมนูภาษาไทย"), " Sound\0033\x03            On\0030", 1},
      {0, 2, 1, " Use english menu", Tis(" เสียง") + "\0033\x03" + Tis("             ปิด") + "\0030", 0},
  };
  for (const Case& c : cases) {
    StartOptions("", c.sound, c.from);
    DrawMenuBar();
    const std::vector<uint8_t> bar = testsupport::ScreenNow();
    ToggleMenuLanguage();
    EXPECT_EQ(MenuLanguage, c.to);
    EXPECT_EQ(MenuCaption(4, 5), c.item5);
    EXPECT_EQ(MenuCaption(4, 1), c.sound_caption);
    EXPECT_EQ(flowtest::HeadlessTonesOn(), std::vector<int>(c.beeps_500, 500));
    EXPECT_FALSE(testsupport::SameArea(bar, 9, 34, 94, 58)) << "the File title is redrawn";
  }
}

// Erasing needs students: with none, a warning and no confirmation; with
// some, Cancel keeps everything and OK leaves the two files as freshly
// created and no student current.
TEST(OptionsTest, DeleteAllData) {
  struct Case {
    const char* what;
    bool students;
    std::string keys;  // the answer, then a key that must stay unread
    bool erased;
  };
  const Case cases[] = {
      {"no students", false, "key Enter\nkey x", false},
      {"Cancel with Esc", true, "key Esc\nkey x", false},
      {"Cancel with Right, Enter", true, "key Right Enter\nkey x", false},
      {"OK with Enter", true, "key Enter\nkey x", true},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string fresh = dir.Read("Student.idx") + dir.Read("Student.dtb");
    if (c.students) flowtest::StoreStudents({{"ab", {}}, {"cd", {}}});
    const std::string before = dir.Read("Student.idx") + dir.Read("Student.dtb");
    StartOptions(c.keys, 1);
    CurrentStudentName = "ab";
    FillBox(101, 451, 269, 470, White);
    DeleteAllData();

    EXPECT_EQ(plat::ReadKey(), 'x') << c.what;
    EXPECT_EQ(dir.Read("Student.idx") + dir.Read("Student.dtb"), c.erased ? fresh : before) << c.what;
    EXPECT_EQ(CurrentStudentName, c.erased ? "" : "ab") << c.what;
    EXPECT_EQ(testsupport::CountColour(101, 451, 269, 470, 8), c.erased ? 169 * 20 : 0) << c.what;
    if (!c.students) {
      EXPECT_EQ(LastWindowLines(),
                (MessageBlock{Tis("   ไม่สามารถลบข้อมูลได้"), Tis("          เนื่องจากยังไม่มีข้อมูลในไฟล์ข้อมูล")}));
    } else {
      EXPECT_EQ(LastWindowLines(), (MessageBlock{Tis("     คุณต้องการลบข้อมูลในไฟล์"), "?"}));
      // The question is announced by 1000 Hz for 200 ms.
      const std::vector<plat::ToneEvent>& tones = plat::HeadlessTones();
      ASSERT_GE(tones.size(), 2u) << c.what;
      EXPECT_EQ(tones[0].freq_hz, 1000) << c.what;
      EXPECT_EQ(tones[1].at_ms - tones[0].at_ms, 200) << c.what;
    }
  }
}

}  // namespace
