// KLtt.ini: read at start-up, written at the orderly end.
#include <gtest/gtest.h>

#include "menu/menu.h"
#include "platform/platform.h"
#include "screen/run_state.h"
#include "shell/settings.h"
#include "tests/support/support.h"

namespace {

// Checks the settings file against the globals filled from it, in both directions. The tests put
// raw bytes into a temporary folder, then either call ReadSettings and WriteSettings directly or
// play a whole run, and compare the globals, the file's bytes or the exit code.
TEST(SettingsTest, RoundTripKeepsTheFiveBytesInFileOrder) {
  testsupport::TempDir dir(false);
  testsupport::StartHeadless("");
  // The explicit length 5 is needed: without it the string would end before the second byte, which
  // is 0.
  dir.Write("KLtt.ini", std::string("\x01\x00\x07\x02\x18", 5));
  ReadSettings();
  EXPECT_EQ(ThaiKeyboardMode, 1);
  EXPECT_EQ(SoundOn, 0);
  EXPECT_EQ(MenuColour, 7);
  EXPECT_EQ(MenuLanguage, 2);
  EXPECT_EQ(TipNumber, 24);
  EXPECT_EQ(MinimumSpeed, 25);
  MenuColour = 14;
  TipNumber = 25;
  WriteSettings();
  EXPECT_EQ(dir.Read("KLtt.ini"), std::string("\x01\x00\x0e\x02\x19", 5));
  EXPECT_FALSE(dir.Exists("KLtt.ini.new"));
}

// Colour 15 becomes 1 rather than 14 and tip 99 becomes 0, so neither is clamped to an upper
// bound.
TEST(SettingsTest, OutOfRangeValuesAreBroughtIntoRange) {
  testsupport::TempDir dir(false);
  testsupport::StartHeadless("");
  dir.Write("KLtt.ini", std::string("\x07\xff\x0f\x00\x63", 5));
  ReadSettings();
  EXPECT_EQ(ThaiKeyboardMode, 1);
  EXPECT_EQ(SoundOn, 1);
  EXPECT_EQ(MenuColour, 1);
  EXPECT_EQ(MenuLanguage, 1);
  EXPECT_EQ(TipNumber, 0);
}

TEST(SettingsTest, WholeRunRewritesALongFileToFiveBytes) {
  testsupport::TempDir dir;
  dir.Write("KLtt.ini", std::string("\x00\x01\x03\x02\x05trailing", 13));
  EXPECT_EQ(testsupport::RunReplay("key Space\n"), 0);
  const std::string after = dir.Read("KLtt.ini");
  ASSERT_EQ(after.size(), 5u);
  // TipNumber, the fifth byte, is left out of the comparison; this test does not pin what a run
  // makes of it.
  EXPECT_EQ(after.substr(0, 4), std::string("\x00\x01\x03\x02", 4));
}

TEST(SettingsTest, MissingOrShortFileStopsTheRunWithItsIoError) {
  struct Case {
    const char* what;
    bool present;
    std::string bytes;
    int code;
  } cases[] = {
      {"missing", false, "", 2},
      {"four bytes", true, std::string("\x01\x01\x01\x01", 4), 100},
  };
  for (const Case& c : cases) {
    testsupport::TempDir dir;
    if (c.present) {
      dir.Write("KLtt.ini", c.bytes);
    } else {
      std::remove("KLtt.ini");
    }
    EXPECT_EQ(testsupport::RunReplay("key Space\nkey Esc\n"), c.code) << c.what;
    EXPECT_NE(dir.Read("replay.err").find("KLtt.ini"), std::string::npos) << c.what;
    EXPECT_EQ(dir.Exists("KLtt.ini"), c.present) << "no settings are written after a stop: " << c.what;
  }
}

}  // namespace
