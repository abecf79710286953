// The operations every room calls, on top of the current backend's table.
// Each wait first shows what changed on the screen.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/backend_internal.h"
#include "platform/platform.h"
#include "platform/screen_internal.h"

namespace plat {

namespace {

const Backend* current = nullptr;
bool have_pending_scan = false;  // ReadKey gave the 0 of an extended key
uint8_t pending_scan = 0;
int quit_reads = 0;
// A key poll that found nothing, with nothing drawn, no clock read and no
// sound or delay since: the caller is only waiting for a key, so the next
// poll may sleep until one comes instead of waking at every clock tick.
bool idle_poll = false;

constexpr PcKey EscKey = {27, 1};
// A tutor that keeps reading keys long after it was told to stop is stuck.
constexpr int QuitReadLimit = 5000;

const Backend& B() {
  if (current == nullptr) {
    std::fprintf(stderr, "kltt: no backend chosen\n");
    std::exit(70);
  }
  return *current;
}

PcKey QuitKey() {
  if (++quit_reads > QuitReadLimit) {
    std::fprintf(stderr, "kltt: the tutor kept asking for keys after it was told to stop\n");
    std::exit(70);
  }
  return EscKey;
}

}  // namespace

void UseBackend(const Backend* backend) {
  current = backend;
  have_pending_scan = false;
  quit_reads = 0;
  idle_poll = false;
}
const Backend* CurrentBackend() { return current; }

bool PresentChanges() {
  DirtyRect rects[MaxDirtyRects];
  const int count = TakeDirtyRects(rects);
  if (current != nullptr)
    for (int i = 0; i < count; ++i)
      current->present(ScreenPixels(), rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
  return count > 0;
}

Adapter DetectAdapter() { return B().detect_adapter(); }

void OpenScreen() {
  // The black screen is not shown on its own: the first frame a window shows
  // is whatever is drawn before the first wait (the title screen).
  ResetScreenState();
  B().open();
}

void CloseScreen() { B().close(); }

void WriteTextMode(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

bool QuitRequested() { return B().quit_requested(); }

bool KeyAvailable() {
  if (have_pending_scan) return true;
  const bool drew = PresentChanges();
  const bool only_waiting = idle_poll && !drew;
  const bool got = B().wait_key(only_waiting ? -1 : 0) || B().quit_requested();
  idle_poll = !got;
  return got;
}

PcKey ReadBiosKey() {
  idle_poll = false;
  PresentChanges();
  if (B().quit_requested()) return QuitKey();
  while (!B().wait_key(-1)) {
    if (B().quit_requested()) return QuitKey();
  }
  if (B().quit_requested()) return QuitKey();
  return B().take_key();
}

uint8_t ReadKey() {
  if (have_pending_scan) {
    have_pending_scan = false;
    return pending_scan;
  }
  const PcKey key = ReadBiosKey();
  if (key.character == 0) {
    have_pending_scan = true;
    pending_scan = key.scan;
  }
  return key.character;
}

void ToneOn(int freq_hz) {
  idle_poll = false;
  B().tone_on(freq_hz);
}
void ToneOff() {
  idle_poll = false;
  B().tone_off();
}

void Delay(int duration_ms) {
  idle_poll = false;
  PresentChanges();
  if (duration_ms > 0) B().delay(duration_ms);
}

TimeOfDay GetTime() {
  idle_poll = false;  // a caller that reads the clock between polls needs each tick
  // The time of day is the last whole tick of the PC clock.
  const int64_t ms = B().now_ms() % (24LL * 3600 * 1000);
  const int64_t ticks = ms * PitHz / (TickDivisor * 1000);
  const int64_t tick_cs = ticks * TickDivisor * 100 / PitHz;  // hundredths since midnight
  TimeOfDay t;
  t.hour = static_cast<uint8_t>(tick_cs / 360000);
  t.minute = static_cast<uint8_t>(tick_cs / 6000 % 60);
  t.second = static_cast<uint8_t>(tick_cs / 100 % 60);
  t.hundredths = static_cast<uint8_t>(tick_cs % 100);
  return t;
}

CalendarDate GetDate() {
  idle_poll = false;
  // The start day and the whole days since; the clock never runs back.
  const int64_t days = std::max<int64_t>(0, B().now_ms() / (24LL * 3600 * 1000));
  return DateOf(DaysOf(B().start_date()) + std::chrono::days{days});
}

}  // namespace plat
