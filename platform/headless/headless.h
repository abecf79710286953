// The headless backend: scripted keys, virtual time, logged tones; with the
// test hooks of platform/hooks.h (PNG screenshots, file faults, the error
// handler). The tutor itself never includes this; the replay tool, the
// tests, the benchmarks and the fuzz targets do.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/hooks.h"
#include "platform/platform.h"

namespace plat {

// ---------------------------------------------------------------------------
// [SECTION] The headless backend
// ---------------------------------------------------------------------------

struct ScriptedKey {
  PcKey key;
  int wait_ms;              // virtual time that passes before the key arrives
  std::string shot_before;  // non-empty: a screenshot is due before this key
  // A left click at (click_x, click_y) instead of a key: when it is due it
  // gives the keys registered there (ClickAt), or nothing.
  bool click = false;
  int click_x = 0;
  int click_y = 0;
};
struct ToneEvent {
  int64_t at_ms;
  int freq_hz;  // 0: tone off
};
struct HeadlessConfig {
  std::vector<ScriptedKey> keys;
  std::string shot_dir = ".";
  std::string final_shot;              // screenshot taken when the script is used up
  int64_t start_ms = 9 * 3600 * 1000;  // 09:00:00.00
  CalendarDate date = {2026, 1, 5};
  bool hercules = false;
  std::string tone_log;  // non-empty: each tone is appended to this file
};
// Takes the configuration over (a replay moves its script in, so a long
// script is held once).
void UseHeadlessBackend(HeadlessConfig config);
// Reads a key script into config.keys and config.final_shot: one command a
// line, '#' comments: "key NAME..." (see PcKeyFromName), "type TEXT" (each
// character as the US key that types it), "click X Y" (a left click at
// screen pixel X, Y), "wait MS" (virtual time before the next key or click),
// "shot NAME" (a screenshot when the program next waits for a key after all
// earlier keys are used). False with a message on a bad line.
bool ParseKeyScript(const std::string& script, HeadlessConfig& config, std::string& error);
// The tones of the run, oldest first: at most the last HeadlessToneLogLimit
// (a long session drops the oldest half whenever the log is full, so memory
// stays flat however many keys are struck; config.tone_log keeps them all).
constexpr size_t HeadlessToneLogLimit = 8192;
const std::vector<ToneEvent>& HeadlessTones();
// Screenshots written so far (file names).
const std::vector<std::string>& HeadlessShots();
// How many of the script's keys the program has taken.
size_t HeadlessKeysTaken();
// Virtual time now, ms since midnight of the start date.
int64_t HeadlessNowMs();

}  // namespace plat
