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

#ifndef _WIN32
#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#include "platform/backend_internal.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sharp_scale.h"
#include "platform/sdl/x11_probe.h"

namespace plat {
namespace {

constexpr uint64_t Forever = UINT64_MAX;

// ---------------------------------------------------------------------------
// [SECTION] Window and presenting
// ---------------------------------------------------------------------------

struct Display {
  SDL_Window* window = nullptr;
  SDL_Surface* surface = nullptr;  // the window surface; null when it must be fetched again
  SDL_Surface* staging = nullptr;  // 32-bit picture for window surfaces that are not 32-bit
  ScaleLayout layout;
  uint32_t colours[16] = {};  // the palette in the window surface's pixel format
  bool fullscreen = false;
  bool stale = true;  // the surface does not hold the screen yet: scale all of it
  // The window opens hidden and is shown with its first frame, which goes
  // out as soon as it is mapped (an expose later sends all of it again).
  bool shown = false;
  // Window rectangles scaled but not yet sent; all of it once they run out.
  static constexpr int MaxPending = 16;
  SDL_Rect pending[MaxPending] = {};
  int pending_count = 0;
  bool pending_all = false;
  // Where the window stood before full screen, for desktops without a
  // window manager, where SDL cannot ask one to put it back.
  SDL_Rect windowed = {};
};
Display display;
// --integer: whole-number scaling only. A setting of the program, kept when
// the window closes.
bool whole_scaling_only = false;
// --fullscreen: the window opens in full screen.
bool start_fullscreen = false;

// Fetches the window surface after a change of size and lays the screen out
// in it: the largest 4:3 picture (or whole multiple), centred on black.
bool EnsureSurface() {
  if (display.window == nullptr) return false;
  if (display.surface != nullptr) return true;
  SDL_Surface* surface = SDL_GetWindowSurface(display.window);
  if (surface == nullptr) return false;
  display.surface = surface;
  display.layout = LayoutScreen(surface->w, surface->h, whole_scaling_only);
  for (int i = 0; i < 16; ++i) {
    const uint32_t rgb = VgaPalette[i];
    display.colours[i] = SDL_MapRGB(surface->format, rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF);
  }
  if (display.staging != nullptr) {
    SDL_FreeSurface(display.staging);
    display.staging = nullptr;
  }
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  display.stale = true;
  return true;
}

// Scales the screen rectangle into the window surface; false when nothing
// could be drawn.
bool ScaleIntoSurface(const uint8_t* pixels, int x1, int y1, int x2, int y2, SDL_Rect& changed) {
  SDL_Surface* s = display.surface;
  const bool direct = s->format->BytesPerPixel == 4;
  TargetRect r;
  if (direct) {
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return false;
    r = ScaleScreenRect(pixels, display.colours, display.layout, x1, y1, x2, y2, static_cast<uint32_t*>(s->pixels),
                        s->pitch / 4);
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  } else {
    // Any other format: a 32-bit picture of the window, converted by SDL.
    if (display.staging == nullptr) {
      display.staging = SDL_CreateRGBSurfaceWithFormat(0, s->w, s->h, 32, SDL_PIXELFORMAT_XRGB8888);
      if (display.staging == nullptr) return false;
    }
    r = ScaleScreenRect(pixels, VgaPalette, display.layout, x1, y1, x2, y2,
                        static_cast<uint32_t*>(display.staging->pixels), display.staging->pitch / 4);
  }
  if (r.x1 > r.x2) return false;
  changed = {r.x1, r.y1, r.x2 - r.x1 + 1, r.y2 - r.y1 + 1};
  if (!direct) {
    SDL_Rect area = changed;  // SDL may clip what it is given
    SDL_BlitSurface(display.staging, &area, s, &area);
  }
  return true;
}

// A new surface gets the whole screen, and the whole window goes out.
void ScaleAllIfStale() {
  if (!display.stale) return;
  SDL_Rect changed;
  ScaleIntoSurface(ScreenPixels(), 0, 0, ScreenWidth - 1, ScreenHeight - 1, changed);
  display.stale = false;
  display.pending_all = true;
}

// The backend's present: the rectangle is scaled now and sent with the rest
// of the change when the tutor next waits (ShowPending).
void Present(const uint8_t* pixels, int x1, int y1, int x2, int y2) {
  if (!EnsureSurface()) return;
  if (display.stale) {
    ScaleAllIfStale();
    return;
  }
  SDL_Rect changed;
  if (!ScaleIntoSurface(pixels, x1, y1, x2, y2, changed)) return;
  if (display.pending_count == Display::MaxPending) {
    display.pending_all = true;
  } else {
    display.pending[display.pending_count++] = changed;
  }
}

// Sends what was scaled since the last wait, in one present.
void ShowPending() {
  if (!display.pending_all && display.pending_count == 0) return;
  if (display.window == nullptr) return;
  const bool first = !display.shown;
  if (first) {
    SDL_ShowWindow(display.window);  // returns once the window is mapped
    display.shown = true;
  }
  if (display.pending_all)
    SDL_UpdateWindowSurface(display.window);
  else
    SDL_UpdateWindowSurfaceRects(display.window, display.pending, display.pending_count);
  display.pending_all = false;
  display.pending_count = 0;
  // What the first frame does not need waits until it is out: the window
  // manager's round trips for the minimum size.
  if (first) SDL_SetWindowMinimumSize(display.window, ScreenWidth, ScreenHeight);
}

// The window's size changed, or its contents were lost (exposed): all of it
// again, once.
void ShowAll(bool resized) {
  if (resized) display.surface = nullptr;
  if (!EnsureSurface()) return;
  ScaleAllIfStale();
  display.pending_all = true;
  ShowPending();
}

// SDL asks the window manager for full screen; without one (a bare X
// server) it only moves the window and cannot put it back, so the window is
// made to cover the display by hand.
void SetFullscreen(bool on) {
  if (on == display.fullscreen) return;
  const bool managed = WindowManagerPresent(display.window);
  if (on) {
    SDL_GetWindowPosition(display.window, &display.windowed.x, &display.windowed.y);
    SDL_GetWindowSize(display.window, &display.windowed.w, &display.windowed.h);
  }
  display.fullscreen = on;
  if (managed) {
    SDL_SetWindowFullscreen(display.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  } else {
    // No window manager: the window itself covers the display and goes back.
    SDL_Rect bounds = display.windowed;
    const int index = SDL_GetWindowDisplayIndex(display.window);
    if (on && SDL_GetDisplayBounds(index < 0 ? 0 : index, &bounds) != 0) bounds = display.windowed;
    SDL_SetWindowBordered(display.window, on ? SDL_FALSE : SDL_TRUE);
    SDL_SetWindowPosition(display.window, bounds.x, bounds.y);
    SDL_SetWindowSize(display.window, bounds.w, bounds.h);
  }
  display.surface = nullptr;  // another size: fetched and laid out again
}

void ToggleFullscreen() {
  SetFullscreen(!display.fullscreen);
  ShowAll(true);
}

void OpenWindow() {
  if (display.window != nullptr) {
    SDL_ShowWindow(display.window);
    return;
  }
  // The window surface without GL: no GL driver, no shader compiler loaded.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SetDesktopHints();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    ReportProblem(std::string("cannot open the 640x480 screen: ") + SDL_GetError());
    std::exit(1);
  }
  // The largest whole scale that fits the desktop's usable area (without
  // its panels), leaving room for the window's title bar. The desktop's size
  // is known already; the usable area costs the window manager a round trip,
  // asked only when panels could change the answer.
  constexpr int TitleBarAllowance = 48;
  constexpr int PanelAllowance = 100;  // panels and docks on a side take at most this
  auto fitting = [](int w, int h) {
    return std::max(1, std::min(w / ScreenWidth, (h - TitleBarAllowance) / ScreenHeight));
  };
  int scale = 1;
  SDL_DisplayMode desktop;
  const bool known = SDL_GetDesktopDisplayMode(0, &desktop) == 0;
  SDL_Rect usable;
  if (known && fitting(desktop.w, desktop.h) == fitting(desktop.w - PanelAllowance, desktop.h - PanelAllowance)) {
    scale = fitting(desktop.w, desktop.h);
  } else if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    scale = fitting(usable.w, usable.h);
  }
  display.window =
      SDL_CreateWindow("Kelvarind Typing Tutor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ScreenWidth * scale,
                       ScreenHeight * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (display.window == nullptr) {
    ReportProblem(std::string("cannot open the 640x480 screen: ") + SDL_GetError());
    std::exit(1);
  }
  // Keys are read as physical keys; no input method gets in between. Only
  // button presses of the mouse matter: its moves wake nobody.
  SDL_StopTextInput();
  SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
  SDL_EventState(SDL_MOUSEWHEEL, SDL_IGNORE);
  SDL_EventState(SDL_MOUSEBUTTONUP, SDL_IGNORE);
  SDL_EventState(SDL_FINGERMOTION, SDL_IGNORE);
  display.surface = nullptr;
  display.shown = false;
  // kltt --fullscreen: full screen before the first frame, which then goes
  // out at the desktop's size.
  if (start_fullscreen) SetFullscreen(true);
}

// ---------------------------------------------------------------------------
// [SECTION] Keyboard and events
// ---------------------------------------------------------------------------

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

void PushKey(PcKey key) { PutInBuffer(buffer, key); }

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

// A left click at a window pixel: the keys registered at the screen pixel
// under it join the buffer.
void OnClick(int window_x, int window_y) {
  const ScaleLayout& l = display.layout;
  const int px = window_x - l.offset_x, py = window_y - l.offset_y;
  if (px < 0 || py < 0 || px >= l.picture_w || py >= l.picture_h) return;
  const ClickKeys keys = ClickAt(static_cast<int>(int64_t{px} * ScreenWidth / l.picture_w),
                                 static_cast<int>(int64_t{py} * ScreenHeight / l.picture_h));
  for (int i = 0; i < keys.count; ++i) PushKey(keys.keys[i]);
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
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button == SDL_BUTTON_LEFT) OnClick(event.button.x, event.button.y);
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          ShowAll(true);
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          ShowAll(false);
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

// True when a tone could be heard at all: a driver chosen by the user, a
// sound server, or a sound card's playback device. Without any of them the
// audio libraries are not even started (they would only complain).
bool SoundPossible() {
#ifdef _WIN32
  return true;  // Windows always has an audio service
#else
  if (const char* chosen = std::getenv("SDL_AUDIODRIVER"); chosen != nullptr && *chosen != 0) return true;
  if (std::getenv("PULSE_SERVER") != nullptr) return true;
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run != nullptr) {
    for (const char* socket : {"/pulse/native", "/pipewire-0"}) {
      const std::string path = std::string(run) + socket;
      if (access(path.c_str(), F_OK) == 0) return true;
    }
  }
  bool card = false;
  if (DIR* dir = opendir("/dev/snd")) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name.rfind("pcmC", 0) == 0 && name.back() == 'p') card = true;
    }
    closedir(dir);
  }
  return card;
#endif
}

// libasound writes its errors to standard error ("ALSA lib ... cannot find
// card"); the speaker has no use for them. Its handler is set through the
// library itself, loaded here first so that SDL's later load finds it.
#ifndef _WIN32
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}
#endif

void QuietenAlsa() {
#ifndef _WIN32
  using SetHandler = int (*)(void (*)(const char*, int, const char*, int, const char*, ...));
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (alsa == nullptr) return;
  if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
    set(IgnoreAlsaError);  // the library stays loaded: it keeps the handler
  } else {
    dlclose(alsa);
  }
#endif
}

bool OpenSpeaker() {
  if (speaker.device != 0) return true;
  if (speaker.unavailable) return false;
  if (!SoundPossible()) {
    speaker.unavailable = true;
    return false;
  }
  static bool alsa_quiet = false;
  if (!alsa_quiet) {
    QuietenAlsa();
    alsa_quiet = true;
  }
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
  if (!OpenSpeaker()) return;
  tone_hz = SpeakerHz(freq_hz);
}

void ToneOffSdl() {
  tone_hz = 0;
  speaker.silent_since_ms = SDL_GetTicks64();
}

// ---------------------------------------------------------------------------
// [SECTION] Clock
// ---------------------------------------------------------------------------

LocalNow ReadLocalClock() {
  const auto now = std::chrono::system_clock::now();
  const int64_t epoch_ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  const std::time_t seconds = static_cast<std::time_t>(epoch_ms / 1000);
  std::tm local = {};
#ifdef _WIN32
  localtime_s(&local, &seconds);
#else
  localtime_r(&seconds, &local);
#endif
  LocalNow result;
  result.date = {static_cast<uint16_t>(local.tm_year + 1900), static_cast<uint8_t>(local.tm_mon + 1),
                 static_cast<uint8_t>(local.tm_mday)};
  result.ms_of_day = ((local.tm_hour * 60LL + local.tm_min) * 60 + local.tm_sec) * 1000 + epoch_ms % 1000;
  return result;
}

// The day the tutor started, set when the backend is chosen: the time of
// day counts on past midnight from it.
CalendarDate start_date = {1970, 1, 1};

CalendarDate StartDate() { return start_date; }

int64_t NowMs() { return MsSinceStartDay(start_date, ReadLocalClock()); }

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
  ShowPending();
  if (display.window == nullptr) {
    // No window, no keys: sleep instead of spinning.
    SDL_Delay(timeout_ms < 0 ? 55 : static_cast<Uint32>(timeout_ms));
    return false;
  }
  const uint64_t now = SDL_GetTicks64();
  // A poll waits for the next clock tick, so a caller's polling loop sleeps.
  const int64_t wait_ms = timeout_ms == 0 ? MsToNextTick(NowMs()) : timeout_ms;
  const uint64_t deadline = timeout_ms < 0 ? Forever : now + static_cast<uint64_t>(wait_ms);
  WaitEvents(deadline, true);
  return buffer.count > 0;
}

PcKey TakeKeySdl() { return TakeFromBuffer(buffer); }

void DelaySdl(int duration_ms) {
  ShowPending();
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

void SetSdlWholeScalingOnly(bool whole_only) {
  whole_scaling_only = whole_only;
  display.surface = nullptr;
}

void SetSdlStartFullscreen(bool fullscreen) { start_fullscreen = fullscreen; }

void ShowSdlPresented() { ShowPending(); }

void SetSdlWindowSize(int width, int height) {
  if (display.window == nullptr) return;
  SDL_SetWindowSize(display.window, width, height);
  ShowAll(true);
}

namespace {

// The folder the data files are in (the current directory), as a person
// would look for it.
std::string ClassFolderName() {
  std::error_code ec;
  const std::u8string name = std::filesystem::current_path(ec).u8string();
  return ec ? std::string("(unknown)") : std::string(name.begin(), name.end());
}

// A file-error stop: a person who started the tutor from the desktop sees
// why the window goes, not only a line on standard error.
void ShowIoErrorBox(const std::string& message) {
  const std::string text = "The tutor has to stop:\n\n" + message + "\n\nClass folder:\n" + ClassFolderName();
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Kelvarind Typing Tutor", text.c_str(), display.window) != 0)
    std::fprintf(stderr, "kltt: no message box: %s\n", SDL_GetError());
}

// Something mended in the data files (a damaged file kept aside): said once,
// and the tutor goes on.
void ShowFileWarningBox(const std::string& message) {
  const std::string text = "The tutor mended its files:\n\n" + message;
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, "Kelvarind Typing Tutor", text.c_str(), display.window) != 0)
    std::fprintf(stderr, "kltt: no message box: %s\n", SDL_GetError());
}

}  // namespace

void UseSdlBackend() {
  start_date = ReadLocalClock().date;
  UseBackend(&sdl_backend);
  SetIoErrorNotice(ShowIoErrorBox);
  SetFileWarningNotice(ShowFileWarningBox);
}

}  // namespace plat
