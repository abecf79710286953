// Shared pieces for the tests: a fresh data folder, the headless tutor driven
// by a key script, pixel probes, copies of the screen (recorded at each wait,
// or read from a screenshot) and golden screenshots.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace testsupport {

// A readable name for case `index` of a parameterised test, stable from one
// build to the next: the index and the words of `text`, with the characters
// a test name cannot hold left out ("4_Right_Enter", "15_AltO").
std::string CaseName(size_t index, std::string_view text);

// Keys written as a replay script: lines of "key NAME...", "type TEXT",
// "wait MS" and "shot NAME" (see programs/kltt-replay.cpp).
std::vector<plat::ScriptedKey> Keys(const std::string& script);

// A new empty folder under the build tree, made the working directory for
// the fixture's life; with copy_data, the build's data folder (courses,
// fonts, tips, KLtt.ini, empty student files) is copied into it first.
class TempDir {
 public:
  explicit TempDir(bool copy_data = true);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string Read(const std::string& name) const;  // whole file, "" if none
  void Write(const std::string& name, const std::string& bytes) const;
  bool Exists(const std::string& name) const;

 private:
  std::string path_;
  std::string old_cwd_;
};

// Starts the headless backend with these keys (shots into the working
// directory), resets every run-wide variable, opens the screen and prepares
// the 8x20 fonts. Big fonts are loaded when the folder has them.
void StartHeadless(const std::vector<plat::ScriptedKey>& keys = {});
void StartHeadless(const std::string& script);

// Runs the whole tutor (kltt-replay) in the current folder with this script;
// returns its exit code. Extra arguments go before the script file.
int RunReplay(const std::string& script, const std::string& extra_args = "");

// Pixel probes on the current screen.
int Pixel(int x, int y);
int CountColour(int x1, int y1, int x2, int y2, int colour);
// The rectangle as rows of hex digits (one a pixel), for readable failures.
std::string Dump(int x1, int y1, int x2, int y2);

// Copies of the whole screen: one colour index a pixel, row by row.
std::vector<uint8_t> ScreenNow();
// Puts a copy back on the screen, for pixel probes and golden comparisons.
void ShowPixels(const std::vector<uint8_t>& pixels);
int PixelOf(const std::vector<uint8_t>& pixels, int x, int y);
// True when the rectangle of the copy equals the same rectangle of the screen.
bool SameArea(const std::vector<uint8_t>& pixels, int x1, int y1, int x2, int y2);
// The screenshot NAME.png in the current folder (as a replay's "shot NAME"
// writes it); when it cannot be read the test fails and every pixel is 0xFF.
std::vector<uint8_t> LoadPng(const std::string& name);

// The screen as it stood at each wait, for looking at what a box or a key
// flash showed before the screen was put back.
struct RecordedScreen {
  char kind;  // 'w' a key wait began, 'k' a key is taken, 'd' a delay began
  int value;  // the wait's timeout, the key's index (from 0), the delay's ms
  std::vector<uint8_t> pixels;
};
// Wraps the backend chosen last (call right after StartHeadless) so that the
// screen is recorded at every wait; clears what was recorded and the key
// hook. A key wait polled once a clock tick is recorded at its first poll.
void RecordScreens();
// Forgets what was recorded (still recording); key indexes start from 0 again.
void ClearRecorded();
const std::vector<RecordedScreen>& RecordedScreens();
// The recorded screens whose kind is one of kinds, in order.
std::vector<const RecordedScreen*> Recorded(std::string_view kinds);
void ShowRecorded(const RecordedScreen& screen);
// Runs after each key's screen was recorded, before the key is taken (for
// marking the screen).
void OnKeyRecorded(std::function<void(int key_index)> hook);

// Compares the screen with tests/golden/NAME.png. On a mismatch writes
// NAME-ACTUAL.png beside the build's test output and fails; with the
// environment variable KLTT_UPDATE_GOLDEN=1 (or no golden yet) writes the
// golden instead (a missing golden still fails, so it gets looked at).
::testing::AssertionResult MatchesGolden(const std::string& name);
// No click is registered at any even pixel of the rectangle (a closed box
// leaves none behind; a picture takes none).
::testing::AssertionResult NoClicksIn(int x1, int y1, int x2, int y2);

}  // namespace testsupport
