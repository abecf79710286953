// The headless backend: keys from a script, virtual time, tones logged,
// screenshots as PNG files. It never hangs: when the script is used up it
// behaves as a closed window.
#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace plat {

namespace {

HeadlessConfig config;
size_t next_key = 0;
int64_t now = 0;
int64_t key_due = 0;         // when the next key arrives
bool key_due_known = false;  // key_due was set for next_key
bool shot_taken = false;     // the shot before next_key was written
bool final_shot_taken = false;
bool quit = false;
std::vector<ToneEvent> tones;
std::vector<std::string> shots;
ClickKeys click_keys;  // the keys of the last click, still to be taken
int click_taken = 0;

// PC clock ticks: a poll that finds no key lets time run to the next tick.
constexpr int64_t TickMs = 55;

void LogTone(int freq_hz) {
  if (tones.size() >= HeadlessToneLogLimit)
    tones.erase(tones.begin(), tones.begin() + static_cast<std::ptrdiff_t>(HeadlessToneLogLimit / 2));
  tones.push_back({now, freq_hz});
  if (!config.tone_log.empty()) {
    if (std::FILE* f = std::fopen(config.tone_log.c_str(), "a")) {
      std::fprintf(f, "%lld %d\n", static_cast<long long>(now), freq_hz);
      std::fclose(f);
    }
  }
}

void Shot(const std::string& name) {
  std::string path = config.shot_dir.empty() ? name : config.shot_dir + "/" + name;
  if (path.size() < 4 || path.compare(path.size() - 4, 4, ".png") != 0) path += ".png";
  if (!WritePng(path)) std::fprintf(stderr, "kltt-replay: cannot write %s\n", path.c_str());
  shots.push_back(path);
}

// Called whenever the program waits: takes a due screenshot, and notices the
// end of the script.
void BeforeWait() {
  if (next_key < config.keys.size()) {
    if (!key_due_known) {
      key_due = now + config.keys[next_key].wait_ms;
      key_due_known = true;
    }
    if (!shot_taken && !config.keys[next_key].shot_before.empty()) {
      Shot(config.keys[next_key].shot_before);
      shot_taken = true;
    }
    return;
  }
  if (!final_shot_taken && !config.final_shot.empty()) Shot(config.final_shot);
  final_shot_taken = true;
  quit = true;
}

Adapter HDetect() { return config.hercules ? Adapter::Hercules : Adapter::Vga; }
void HOpen() {}
void HClose() {}
void HPresent(const uint8_t*, int, int, int, int) {}

void NextEntry() {
  ++next_key;
  key_due_known = false;
  shot_taken = false;
}

bool HWaitKey(int timeout_ms) {
  for (;;) {
    if (click_taken < click_keys.count) return true;
    BeforeWait();
    if (quit) return true;
    if (now < key_due) {
      if (timeout_ms >= 0) {
        // A poll: time runs on to the next clock tick (or the key, if sooner).
        const int64_t step = timeout_ms > 0 ? timeout_ms : TickMs - now % TickMs;
        now = std::min(key_due, now + step);
        if (now < key_due) return false;
      }
      now = key_due;
    }
    const ScriptedKey& entry = config.keys[next_key];
    if (!entry.click) return true;
    // A click arrives: it gives the keys registered where it lands now.
    click_keys = ClickAt(entry.click_x, entry.click_y);
    click_taken = 0;
    NextEntry();
    if (click_keys.count > 0) return true;
    if (timeout_ms >= 0) return false;  // nothing there; the poll finds no key
  }
}

PcKey HTakeKey() {
  if (click_taken < click_keys.count) return click_keys.keys[click_taken++];
  if (!HWaitKey(-1) || quit) return {27, 1};
  if (click_taken < click_keys.count) return click_keys.keys[click_taken++];
  const PcKey key = config.keys[next_key].key;
  NextEntry();
  return key;
}

void HToneOn(int freq_hz) { LogTone(freq_hz); }
void HToneOff() { LogTone(0); }
void HDelay(int duration_ms) { now += duration_ms; }
int64_t HNow() { return now; }
CalendarDate HStartDate() { return config.date; }
bool HQuit() { return quit; }

const Backend headless_backend = {
    .detect_adapter = HDetect,
    .open = HOpen,
    .close = HClose,
    .present = HPresent,
    .wait_key = HWaitKey,
    .take_key = HTakeKey,
    .tone_on = HToneOn,
    .tone_off = HToneOff,
    .delay = HDelay,
    .now_ms = HNow,
    .start_date = HStartDate,
    .quit_requested = HQuit,
};

}  // namespace

void UseHeadlessBackend(HeadlessConfig cfg) {
  config = std::move(cfg);
  next_key = 0;
  now = config.start_ms;
  key_due = now;
  key_due_known = false;
  shot_taken = false;
  final_shot_taken = false;
  quit = false;
  click_keys = {};
  click_taken = 0;
  tones.clear();
  shots.clear();
  UseBackend(&headless_backend);
}

const std::vector<ToneEvent>& HeadlessTones() { return tones; }
const std::vector<std::string>& HeadlessShots() { return shots; }
int64_t HeadlessNowMs() { return now; }
size_t HeadlessKeysTaken() { return next_key; }

}  // namespace plat
