// The real machine: an SDL window showing the 640x480 screen through the VGA
// palette, the physical keyboard as a US PC keyboard, a square-wave speaker
// and the local clock.
//
// [SECTION] Window and presenting
// [SECTION] Keyboard and events
// [SECTION] Speaker
// [SECTION] Clock
// [SECTION] The backend table
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"

namespace plat {
namespace {

constexpr uint64_t Forever = UINT64_MAX;
// The PC clock: 1193180 / 65536 ticks a second, about 55 ms each.
constexpr int64_t PitHz = 1193180;
constexpr int64_t TickDivisor = 65536;

// ---------------------------------------------------------------------------
// [SECTION] Window and presenting
// ---------------------------------------------------------------------------

struct Display {
  SDL_Window* window = nullptr;
  SDL_Surface* surface = nullptr;  // the window surface; null when it must be fetched again
  SDL_Surface* staging = nullptr;  // 32-bit copy of the screen for surfaces that are not 32-bit
  int scale = 1;
  int offset_x = 0;  // where the scaled screen starts in the window
  int offset_y = 0;
  uint32_t colours[16] = {};  // the palette in the window surface's pixel format
  bool fullscreen = false;
};
Display display;

// Fetches the window surface after a change of size and lays the screen out
// in it: the largest whole scale that fits, centred on black.
bool EnsureSurface() {
  if (display.window == nullptr) return false;
  if (display.surface != nullptr) return true;
  SDL_Surface* surface = SDL_GetWindowSurface(display.window);
  if (surface == nullptr) return false;
  display.surface = surface;
  display.scale = std::max(1, std::min(surface->w / ScreenWidth, surface->h / ScreenHeight));
  display.offset_x = std::max(0, (surface->w - ScreenWidth * display.scale) / 2);
  display.offset_y = std::max(0, (surface->h - ScreenHeight * display.scale) / 2);
  for (int i = 0; i < 16; ++i) {
    const uint32_t rgb = VgaPalette[i];
    display.colours[i] = SDL_MapRGB(surface->format, rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF);
  }
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  return true;
}

// Scales the screen rectangle into a 32-bit window surface, pixel by pixel.
void CopyScaled32(const uint8_t* pixels, int x1, int y1, int x2, int y2) {
  SDL_Surface* s = display.surface;
  const int scale = display.scale;
  const int width = (x2 - x1 + 1) * scale;
  for (int y = y1; y <= y2; ++y) {
    const int out_y = display.offset_y + y * scale;
    if (out_y + scale > s->h) break;
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + out_y * s->pitch) + display.offset_x +
                x1 * scale;
    const uint8_t* in = pixels + y * ScreenWidth + x1;
    uint32_t* out = row;
    for (int x = x1; x <= x2; ++x) {
      const uint32_t colour = display.colours[*in++ & 15];
      for (int k = 0; k < scale; ++k) *out++ = colour;
    }
    for (int k = 1; k < scale; ++k) {
      std::memcpy(reinterpret_cast<uint8_t*>(row) + k * s->pitch, row, width * sizeof(uint32_t));
    }
  }
}

// Any other surface format: through a 32-bit copy and SDL's scaling blitter.
void CopyScaledBlit(const uint8_t* pixels, int x1, int y1, int x2, int y2) {
  if (display.staging == nullptr) {
    display.staging = SDL_CreateRGBSurfaceWithFormat(0, ScreenWidth, ScreenHeight, 32, SDL_PIXELFORMAT_XRGB8888);
    if (display.staging == nullptr) return;
  }
  for (int y = y1; y <= y2; ++y) {
    auto* out =
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(display.staging->pixels) + y * display.staging->pitch);
    for (int x = x1; x <= x2; ++x) out[x] = VgaPalette[pixels[y * ScreenWidth + x] & 15];
  }
  SDL_Rect from = {x1, y1, x2 - x1 + 1, y2 - y1 + 1};
  SDL_Rect to = {display.offset_x + x1 * display.scale, display.offset_y + y1 * display.scale, from.w * display.scale,
                 from.h * display.scale};
  SDL_BlitScaled(display.staging, &from, display.surface, &to);
}

void Present(const uint8_t* pixels, int x1, int y1, int x2, int y2) {
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, ScreenWidth - 1);
  y2 = std::min(y2, ScreenHeight - 1);
  if (x1 > x2 || y1 > y2 || !EnsureSurface()) return;
  SDL_Surface* s = display.surface;
  const bool direct =
      s->format->BytesPerPixel == 4 && ScreenWidth * display.scale <= s->w && ScreenHeight * display.scale <= s->h;
  if (direct) {
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
    CopyScaled32(pixels, x1, y1, x2, y2);
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  } else {
    CopyScaledBlit(pixels, x1, y1, x2, y2);
  }
  SDL_Rect changed = {display.offset_x + x1 * display.scale, display.offset_y + y1 * display.scale,
                      (x2 - x1 + 1) * display.scale, (y2 - y1 + 1) * display.scale};
  SDL_UpdateWindowSurfaceRects(display.window, &changed, 1);
}

// After a resize or an expose: the whole window again.
void PresentAll() {
  if (!EnsureSurface()) return;
  Present(ScreenPixels(), 0, 0, ScreenWidth - 1, ScreenHeight - 1);
  SDL_UpdateWindowSurface(display.window);
}

void ToggleFullscreen() {
  display.fullscreen = !display.fullscreen;
  SDL_SetWindowFullscreen(display.window, display.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  display.surface = nullptr;
  PresentAll();
}

void OpenWindow() {
  if (display.window != nullptr) {
    SDL_ShowWindow(display.window);
    return;
  }
  // The window surface without GL: no GL driver, no shader compiler loaded.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "kltt: cannot open the 640x480 screen: %s\n", SDL_GetError());
    std::exit(1);
  }
  // The largest whole scale that fits the desktop, leaving room for the
  // window's title bar.
  int scale = 1;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    constexpr int TitleBarAllowance = 48;
    scale = std::max(1, std::min(usable.w / ScreenWidth, (usable.h - TitleBarAllowance) / ScreenHeight));
  }
  display.window = SDL_CreateWindow("Kelvarind Typing Tutor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    ScreenWidth * scale, ScreenHeight * scale, SDL_WINDOW_RESIZABLE);
  if (display.window == nullptr) {
    std::fprintf(stderr, "kltt: cannot open the 640x480 screen: %s\n", SDL_GetError());
    std::exit(1);
  }
  SDL_SetWindowMinimumSize(display.window, ScreenWidth, ScreenHeight);
  // Keys are read as physical keys; no input method gets in between.
  SDL_StopTextInput();
  display.surface = nullptr;
  PresentAll();
}

// ---------------------------------------------------------------------------
// [SECTION] Keyboard and events
// ---------------------------------------------------------------------------

// The BIOS keyboard buffer: 15 keys; more are dropped.
constexpr int KeyBufferSize = 16;
struct KeyBuffer {
  PcKey keys[KeyBufferSize] = {};
  int head = 0;
  int count = 0;
};
KeyBuffer buffer;

// The PC keyboard's own repeat: after 500 ms the last key pressed repeats
// 10.9 times a second while it is held.
constexpr uint64_t RepeatDelayMs = 500;
constexpr uint64_t RepeatPeriodMs = 92;
struct Typematic {
  int held = -1;  // the scancode that repeats; -1 when none
  uint64_t next_ms = 0;
};
Typematic typematic;

std::atomic<bool> quit{false};

void PushKey(PcKey key) {
  if (buffer.count >= KeyBufferSize - 1) return;
  buffer.keys[(buffer.head + buffer.count) % KeyBufferSize] = key;
  ++buffer.count;
}

// The modifiers that went with a key. SDL tracks them by the modifier keys
// themselves, so a desktop layout does not change them; AltGr counts as Alt,
// as the right Alt key of a PC.
Modifiers ModifiersOf(SDL_Keymod mod) {
  Modifiers mods;
  mods.shift = (mod & KMOD_SHIFT) != 0;
  mods.ctrl = (mod & KMOD_CTRL) != 0;
  mods.alt = (mod & (KMOD_ALT | KMOD_MODE)) != 0;
  mods.caps_lock = (mod & KMOD_CAPS) != 0;
  return mods;
}

// A key went down (or repeats): its PC key joins the buffer.
void StrikeKey(int scancode, SDL_Keymod mod) {
  PcKey key;
  if (PcKeyFromUsb(scancode, ModifiersOf(mod), key)) PushKey(key);
}

void OnKeyDown(const SDL_KeyboardEvent& event) {
  if (event.repeat) return;  // the desktop's repeat; ours is the PC's
  const int scancode = event.keysym.scancode;
  const SDL_Keymod mod = static_cast<SDL_Keymod>(event.keysym.mod);
  const bool enter = scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER;
  if (enter && ModifiersOf(mod).alt) {
    typematic.held = -1;
    ToggleFullscreen();
    return;
  }
  StrikeKey(scancode, mod);
  typematic.held = scancode;
  typematic.next_ms = SDL_GetTicks64() + RepeatDelayMs;
}

void HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      quit = true;
      break;
    case SDL_KEYDOWN:
      OnKeyDown(event.key);
      break;
    case SDL_KEYUP:
      if (event.key.keysym.scancode == typematic.held) typematic.held = -1;
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          display.surface = nullptr;
          PresentAll();
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          PresentAll();
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          typematic.held = -1;
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

void RunTypematic(uint64_t now_ms) {
  while (typematic.held >= 0 && now_ms >= typematic.next_ms) {
    StrikeKey(typematic.held, SDL_GetModState());
    typematic.next_ms += RepeatPeriodMs;
  }
}

uint64_t SpeakerIdleDeadline();
void CloseIdleSpeaker(uint64_t now_ms);

// Handles events until the deadline (SDL ticks), or until a key is waiting
// or the tutor was told to stop when stop_on_key is set. Sleeps in SDL's
// event wait meanwhile.
void WaitEvents(uint64_t deadline_ms, bool stop_on_key) {
  for (;;) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(event);
    const uint64_t now = SDL_GetTicks64();
    RunTypematic(now);
    CloseIdleSpeaker(now);
    if (stop_on_key && (buffer.count > 0 || quit)) return;
    if (now >= deadline_ms) return;
    uint64_t wake = deadline_ms;
    if (typematic.held >= 0) wake = std::min(wake, typematic.next_ms);
    wake = std::min(wake, SpeakerIdleDeadline());
    const int timeout = wake == Forever ? -1 : static_cast<int>(std::max<uint64_t>(1, wake - now));
    if (SDL_WaitEventTimeout(&event, timeout)) HandleEvent(event);
  }
}

// ---------------------------------------------------------------------------
// [SECTION] Speaker
// ---------------------------------------------------------------------------

// The speaker device opens with the first tone and closes after a few
// seconds of silence, so that a waiting tutor keeps no audio thread busy.
constexpr uint64_t SpeakerIdleCloseMs = 3000;
constexpr int SpeakerRateHz = 44100;
constexpr int16_t SpeakerAmplitude = 4000;

struct Speaker {
  SDL_AudioDeviceID device = 0;
  bool unavailable = false;  // no sound device: tones stay silent
  int rate_hz = SpeakerRateHz;
  uint32_t phase = 0;  // only the audio callback touches it
  uint64_t silent_since_ms = 0;
};
Speaker speaker;
std::atomic<int> tone_hz{0};

// Fills the device's buffer with a square wave of the current tone.
void SpeakerCallback(void*, Uint8* stream, int length) {
  auto* samples = reinterpret_cast<int16_t*>(stream);
  const int count = length / static_cast<int>(sizeof(int16_t));
  const int freq_hz = tone_hz.load(std::memory_order_relaxed);
  if (freq_hz <= 0) {
    std::memset(stream, 0, length);
    speaker.phase = 0;
    return;
  }
  const uint32_t step = static_cast<uint32_t>((static_cast<uint64_t>(freq_hz) << 32) / speaker.rate_hz);
  for (int i = 0; i < count; ++i) {
    samples[i] = speaker.phase < 0x80000000u ? SpeakerAmplitude : -SpeakerAmplitude;
    speaker.phase += step;
  }
}

bool OpenSpeaker() {
  if (speaker.device != 0) return true;
  if (speaker.unavailable) return false;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    speaker.unavailable = true;
    return false;
  }
  SDL_AudioSpec want = {};
  want.freq = SpeakerRateHz;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;  // about 12 ms: a tone starts and stops promptly
  want.callback = SpeakerCallback;
  SDL_AudioSpec have = {};
  speaker.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (speaker.device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    speaker.unavailable = true;
    return false;
  }
  speaker.rate_hz = have.freq > 0 ? have.freq : SpeakerRateHz;
  SDL_PauseAudioDevice(speaker.device, 0);
  return true;
}

void CloseSpeaker() {
  if (speaker.device == 0) return;
  SDL_CloseAudioDevice(speaker.device);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  speaker.device = 0;
}

uint64_t SpeakerIdleDeadline() {
  if (speaker.device == 0 || tone_hz.load() != 0) return Forever;
  return speaker.silent_since_ms + SpeakerIdleCloseMs;
}

void CloseIdleSpeaker(uint64_t now_ms) {
  if (now_ms >= SpeakerIdleDeadline()) CloseSpeaker();
}

void ToneOnSdl(int freq_hz) {
  if (freq_hz <= 0) {
    tone_hz = 0;
    speaker.silent_since_ms = SDL_GetTicks64();
    return;
  }
  // The speaker's timer divides its clock by a whole number.
  const int64_t divisor = std::max<int64_t>(1, std::min<int64_t>(65535, PitHz / freq_hz));
  if (!OpenSpeaker()) return;
  tone_hz = static_cast<int>(PitHz / divisor);
}

void ToneOffSdl() {
  tone_hz = 0;
  speaker.silent_since_ms = SDL_GetTicks64();
}

// ---------------------------------------------------------------------------
// [SECTION] Clock
// ---------------------------------------------------------------------------

// Days since 1970-01-01 of a civil date.
int64_t DaysFromCivil(int year, int month, int day) {
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t year_of_era = year - era * 400;
  const int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

struct LocalNow {
  CalendarDate date;
  int64_t ms_of_day;
};

LocalNow ReadLocalClock() {
  const auto now = std::chrono::system_clock::now();
  const int64_t epoch_ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  const std::time_t seconds = static_cast<std::time_t>(epoch_ms / 1000);
  std::tm local = {};
  localtime_r(&seconds, &local);
  LocalNow result;
  result.date = {static_cast<uint16_t>(local.tm_year + 1900), static_cast<uint8_t>(local.tm_mon + 1),
                 static_cast<uint8_t>(local.tm_mday)};
  result.ms_of_day = ((local.tm_hour * 60LL + local.tm_min) * 60 + local.tm_sec) * 1000 + epoch_ms % 1000;
  return result;
}

struct StartDay {
  bool known = false;
  CalendarDate date = {1970, 1, 1};
};
StartDay start_day;

CalendarDate StartDate() {
  if (!start_day.known) {
    start_day.date = ReadLocalClock().date;
    start_day.known = true;
  }
  return start_day.date;
}

int64_t NowMs() {
  const CalendarDate start = StartDate();
  const LocalNow now = ReadLocalClock();
  const int64_t days =
      DaysFromCivil(now.date.year, now.date.month, now.date.day) - DaysFromCivil(start.year, start.month, start.day);
  return days * 24 * 3600 * 1000 + now.ms_of_day;
}

// Milliseconds until the time of day moves to its next PC clock tick.
uint64_t MsToNextTick() {
  const int64_t now = NowMs();
  const int64_t tick = now * PitHz / (TickDivisor * 1000);
  const int64_t next_ms = ((tick + 1) * TickDivisor * 1000 + PitHz - 1) / PitHz;
  return static_cast<uint64_t>(std::max<int64_t>(1, next_ms - now));
}

// ---------------------------------------------------------------------------
// [SECTION] The backend table
// ---------------------------------------------------------------------------

Adapter DetectAdapterSdl() { return Adapter::Vga; }

void CloseSdl() {
  // The window goes first, so the tutor is gone from the screen at once; the
  // sound device may take a moment to let go.
  if (display.staging != nullptr) SDL_FreeSurface(display.staging);
  if (display.window != nullptr) SDL_DestroyWindow(display.window);
  display = Display{};
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  CloseSpeaker();
}

bool WaitKeySdl(int timeout_ms) {
  if (display.window == nullptr) {
    // No window, no keys: sleep instead of spinning.
    SDL_Delay(timeout_ms < 0 ? 55 : static_cast<Uint32>(timeout_ms));
    return false;
  }
  const uint64_t now = SDL_GetTicks64();
  // A poll waits for the next clock tick, so a caller's polling loop sleeps.
  const uint64_t deadline = timeout_ms < 0 ? Forever : now + (timeout_ms == 0 ? MsToNextTick() : timeout_ms);
  WaitEvents(deadline, true);
  return buffer.count > 0;
}

PcKey TakeKeySdl() {
  if (buffer.count == 0) return {0, 0};
  const PcKey key = buffer.keys[buffer.head];
  buffer.head = (buffer.head + 1) % KeyBufferSize;
  --buffer.count;
  return key;
}

void DelaySdl(int duration_ms) {
  if (duration_ms <= 0) return;
  if (display.window == nullptr) {
    SDL_Delay(static_cast<Uint32>(duration_ms));
    return;
  }
  WaitEvents(SDL_GetTicks64() + static_cast<uint64_t>(duration_ms), false);
}

bool QuitRequestedSdl() { return quit; }

const Backend sdl_backend = {
    .detect_adapter = DetectAdapterSdl,
    .open = OpenWindow,
    .close = CloseSdl,
    .present = Present,
    .wait_key = WaitKeySdl,
    .take_key = TakeKeySdl,
    .tone_on = ToneOnSdl,
    .tone_off = ToneOffSdl,
    .delay = DelaySdl,
    .now_ms = NowMs,
    .start_date = StartDate,
    .quit_requested = QuitRequestedSdl,
};

}  // namespace

bool SdlVideoAvailable() {
  if (display.window != nullptr) return true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return true;
}

void UseSdlBackend() {
  StartDate();
  UseBackend(&sdl_backend);
}

}  // namespace plat
