// The tutor in a web page: the 640x480 screen scaled into the page's canvas
// by the desktop's sharp scaler (the canvas is the page's picture area in
// the display's own pixels), the page's key events as a US PC keyboard, Web
// Audio tones and the browser's clock. The page's script (kltt_library.js)
// does the browser side; every wait sleeps there until a key, a stop or a
// timeout wakes it, so a waiting tutor costs nothing.
//
// [SECTION] Keyboard
// [SECTION] Screen
// [SECTION] Clock
// [SECTION] Waits
// [SECTION] The backend table
#include "platform/web/web_backend.h"

#include <emscripten.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/backend_internal.h"
#include "platform/platform.h"
#include "platform/sdl/sharp_scale.h"

// The page's side, in kltt_library.js.
extern "C" {
void kltt_js_open();
// The canvas's pixels (RGBA bytes, width x height) changed in the inclusive
// rectangle (x1, y1)-(x2, y2); none when x2 < x1 (the canvas only takes the
// size).
void kltt_js_present(const uint32_t* pixels, int width, int height, int x1, int y1, int x2, int y2);
// The picture's place in the canvas.
void kltt_js_picture(int x, int y, int width, int height);
// Sleeps until a key arrives, the tutor is told to stop, or timeout_ms pass
// (forever when negative); for_key: the tutor is waiting for a key.
void kltt_js_sleep(int timeout_ms, int for_key);
double kltt_js_monotonic_ms();
// The local date and time: year, month, day, milliseconds into the day.
void kltt_js_local_now(int* year, int* month, int* day, double* ms_of_day);
void kltt_js_tone(int freq_hz);
int kltt_js_quit_requested();
void kltt_js_files_changed();
void kltt_js_ended(int code);
}

namespace plat {
namespace {

// ---------------------------------------------------------------------------
// [SECTION] Keyboard
// ---------------------------------------------------------------------------

KeyBuffer buffer;

// A key from the page or a click.
void PushWebKey(PcKey key) { PutInBuffer(buffer, key); }

// The modifier bits the page sends with a key.
constexpr int ModShift = 1;
constexpr int ModCtrl = 2;
constexpr int ModAlt = 4;
constexpr int ModCapsLock = 8;

bool QuitNow() { return kltt_js_quit_requested() != 0; }

// ---------------------------------------------------------------------------
// [SECTION] Screen
// ---------------------------------------------------------------------------

// The canvas: its layout, its pixels and the palette in its byte order
// (R, G, B, A in memory). The pixels are made without a value: a new
// canvas is black, and the page is handed only what the scaler wrote until
// the whole canvas goes at once (a resize once the screen is open, which
// makes them all black first); memory not yet written costs a start nothing.
ScaleLayout layout = LayoutScreen(ScreenWidth, ScreenHeight, false);
std::unique_ptr<uint32_t[]> canvas_pixels;
size_t canvas_count = 0;
uint32_t canvas_colours[16] = {};

void SetCanvasColours() {
  for (int i = 0; i < 16; ++i) {
    const uint32_t rgb = VgaPalette[i];
    canvas_colours[i] = 0xff000000u | (rgb & 0xffu) << 16 | (rgb & 0xff00u) | (rgb >> 16 & 0xffu);
  }
}

// Scales the screen rectangle into the canvas and hands the changed canvas
// pixels to the page.
void PresentRect(const uint8_t* screen, int x1, int y1, int x2, int y2) {
  if (!canvas_pixels) return;
  const TargetRect r =
      ScaleScreenRect(screen, canvas_colours, layout, x1, y1, x2, y2, canvas_pixels.get(), layout.target_w);
  if (r.x1 > r.x2 || r.y1 > r.y2) return;
  kltt_js_present(canvas_pixels.get(), layout.target_w, layout.target_h, r.x1, r.y1, r.x2, r.y2);
}

// Set once the tutor has opened its screen: until then there is nothing to
// scale, and a new canvas is black as it is.
bool screen_open = false;

// The screen rectangle handed to the canvas since it was made, as one box
// (empty while x1 > x2): outside it the canvas is still black.
struct ScreenBox {
  int x1 = ScreenWidth, y1 = ScreenHeight, x2 = -1, y2 = -1;
};
ScreenBox canvas_written;

// The part of the screen rectangle that is not black (colour 0), as a
// box; empty when all of it is.
ScreenBox NotBlack(const uint8_t* screen, int x1, int y1, int x2, int y2) {
  ScreenBox box;
  for (int y = y1; y <= y2; ++y) {
    const uint8_t* row = screen + y * ScreenWidth;
    int first = x1;
    while (first <= x2 && row[first] == 0) ++first;
    if (first > x2) continue;
    int last = x2;
    while (row[last] == 0) --last;
    box.x1 = std::min(box.x1, first);
    box.x2 = std::max(box.x2, last);
    box.y1 = std::min(box.y1, y);
    box.y2 = y;
  }
  return box;
}

// A canvas of width x height pixels, black around the picture, the whole
// screen scaled into it.
void ResizeCanvas(int width, int height) {
  SetCanvasColours();
  layout = LayoutScreen(std::max(width, ScreenWidth), std::max(height, ScreenHeight), false);
  kltt_js_picture(layout.offset_x, layout.offset_y, layout.picture_w, layout.picture_h);
  canvas_written = {};
  const size_t count = static_cast<size_t>(layout.target_w) * static_cast<size_t>(layout.target_h);
  if (count != canvas_count) {
    canvas_pixels.reset();
    canvas_pixels.reset(new uint32_t[count]);
    canvas_count = count;
  }
  if (!screen_open) {
    kltt_js_present(canvas_pixels.get(), layout.target_w, layout.target_h, 0, 0, -1, -1);
    return;
  }
  std::fill_n(canvas_pixels.get(), count, 0xff000000u);
  kltt_js_present(canvas_pixels.get(), layout.target_w, layout.target_h, 0, 0, layout.target_w - 1,
                  layout.target_h - 1);
  canvas_written = {0, 0, ScreenWidth - 1, ScreenHeight - 1};
  PresentRect(ScreenPixels(), 0, 0, ScreenWidth - 1, ScreenHeight - 1);
}

// ---------------------------------------------------------------------------
// [SECTION] Clock
// ---------------------------------------------------------------------------

LocalNow ReadLocalClock() {
  int year = 1970, month = 1, day = 1;
  double ms = 0;
  kltt_js_local_now(&year, &month, &day, &ms);
  return {{static_cast<uint16_t>(year), static_cast<uint8_t>(month), static_cast<uint8_t>(day)},
          static_cast<int64_t>(ms)};
}

CalendarDate start_date = {1970, 1, 1};

CalendarDate StartDate() { return start_date; }

int64_t NowMs() { return MsSinceStartDay(start_date, ReadLocalClock()); }

// ---------------------------------------------------------------------------
// [SECTION] Waits
// ---------------------------------------------------------------------------

// Sleeps in the page until the deadline (monotonic ms), or until a key is
// waiting or the tutor was told to stop when stop_on_key is set.
void SleepUntil(double deadline_ms, bool stop_on_key) {
  for (;;) {
    if (QuitNow()) return;
    if (stop_on_key && buffer.count > 0) return;
    const double now = kltt_js_monotonic_ms();
    if (now >= deadline_ms) return;
    const double left = deadline_ms - now;
    kltt_js_sleep(left > 1e9 ? -1 : static_cast<int>(std::max(1.0, left + 0.999)), stop_on_key ? 1 : 0);
  }
}

// ---------------------------------------------------------------------------
// [SECTION] The backend table
// ---------------------------------------------------------------------------

Adapter DetectAdapterWeb() { return Adapter::Vga; }

void OpenWeb() {
  screen_open = true;
  kltt_js_open();
}
void CloseWeb() { kltt_js_tone(0); }

void PresentWeb(const uint8_t* pixels, int x1, int y1, int x2, int y2) {
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, ScreenWidth - 1);
  y2 = std::min(y2, ScreenHeight - 1);
  // The screens the tutor passes through as it ends with the page are
  // never seen: they cost the page's going (and a reload's start) only.
  if (x1 > x2 || y1 > y2 || QuitNow()) return;
  // Where the canvas has never been written it is black: of a rectangle
  // wholly there, only what is not black goes (the title screen's first
  // frame is its box, not the whole screen).
  ScreenBox& w = canvas_written;
  if (x1 > w.x2 || x2 < w.x1 || y1 > w.y2 || y2 < w.y1) {
    const ScreenBox drawn = NotBlack(pixels, x1, y1, x2, y2);
    if (drawn.x1 > drawn.x2) return;
    x1 = drawn.x1;
    y1 = drawn.y1;
    x2 = drawn.x2;
    y2 = drawn.y2;
  }
  w = {std::min(w.x1, x1), std::min(w.y1, y1), std::max(w.x2, x2), std::max(w.y2, y2)};
  PresentRect(pixels, x1, y1, x2, y2);
}

bool WaitKeyWeb(int timeout_ms) {
  if (buffer.count > 0) return true;
  // A poll waits for the next clock tick, so a caller's polling loop sleeps.
  const double now = kltt_js_monotonic_ms();
  const int64_t wait_ms = timeout_ms == 0 ? MsToNextTick(NowMs()) : timeout_ms;
  const double deadline = timeout_ms < 0 ? 1e300 : now + static_cast<double>(wait_ms);
  SleepUntil(deadline, true);
  return buffer.count > 0;
}

PcKey TakeKeyWeb() { return TakeFromBuffer(buffer); }

void ToneOnWeb(int freq_hz) {
  if (freq_hz <= 0 || QuitNow()) {
    kltt_js_tone(0);
    return;
  }
  kltt_js_tone(SpeakerHz(freq_hz));
}

void ToneOffWeb() { kltt_js_tone(0); }

void DelayWeb(int duration_ms) {
  // Once told to stop, the tutor leaves at once: the page is going away.
  if (duration_ms <= 0 || QuitNow()) return;
  SleepUntil(kltt_js_monotonic_ms() + duration_ms, false);
}

void FilesSettledWeb() { kltt_js_files_changed(); }

const Backend web_backend = {
    .detect_adapter = DetectAdapterWeb,
    .open = OpenWeb,
    .close = CloseWeb,
    .present = PresentWeb,
    .wait_key = WaitKeyWeb,
    .take_key = TakeKeyWeb,
    .tone_on = ToneOnWeb,
    .tone_off = ToneOffWeb,
    .delay = DelayWeb,
    .now_ms = NowMs,
    .start_date = StartDate,
    .quit_requested = QuitNow,
};

}  // namespace

void UseWebBackend() {
  start_date = ReadLocalClock().date;
  buffer = KeyBuffer{};
  SetFilesSettledHook(FilesSettledWeb);
  UseBackend(&web_backend);
}

void WebProgramEnded(int code) { kltt_js_ended(code); }

}  // namespace plat

// A key went down (or repeats) in the page: usb_usage is the physical key's
// USB HID usage, mods the modifier bits. Returns 1 when the key is one the
// tutor reads (so the page keeps it from the browser), 0 otherwise.
extern "C" EMSCRIPTEN_KEEPALIVE int kltt_web_key(int usb_usage, int mods) {
  plat::Modifiers m;
  m.shift = (mods & plat::ModShift) != 0;
  m.ctrl = (mods & plat::ModCtrl) != 0;
  m.alt = (mods & plat::ModAlt) != 0;
  m.caps_lock = (mods & plat::ModCapsLock) != 0;
  plat::PcKey key;
  if (!plat::PcKeyFromUsb(usb_usage, m, key)) return 0;
  plat::PushWebKey(key);
  return 1;
}

// The page's picture area is now width x height of the display's pixels:
// the canvas takes that size (640x480 at least), the whole screen is scaled
// into it afresh, and the page hears where the picture is in it.
extern "C" EMSCRIPTEN_KEEPALIVE void kltt_web_resize(int width, int height) { plat::ResizeCanvas(width, height); }

// A left click or a tap on the canvas at screen pixel (x, y): the keys
// registered there join the buffer.
extern "C" EMSCRIPTEN_KEEPALIVE void kltt_web_click(int x, int y) {
  const plat::ClickKeys keys = plat::ClickAt(x, y);
  for (int i = 0; i < keys.count; ++i) plat::PushWebKey(keys.keys[i]);
}
