// Presenting the screen: the scaler alone into memory (a whole frame, and the
// rectangle of one on-screen key as a keystroke's flash sends it) at 1x, at
// 1366x768 and 1920x1080 with sharp scaling, 1920x1080 with whole factors
// only (--integer), and the scaler alone at 1280x800 (sharp, a width whose
// screen pixels come in many kinds); then the same through the SDL backend, which
// adds SDL's own send. The SDL benchmarks run on SDL's dummy video driver
// unless SDL_VIDEODRIVER names another (for example x11 with DISPLAY set, to
// include the X server's side).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/platform.h"
#include "platform/sdl/sharp_scale.h"
#if KLTT_HAVE_SDL
#include "platform/sdl/sdl_backend.h"
#endif

namespace {

// The D key of the keyboard picture at (55, 195).
constexpr int KeyX1 = 193, KeyY1 = 314, KeyX2 = 222, KeyY2 = 348;

struct Size {
  int w, h;
  bool whole_only;
};
// Indexed by the benchmarks' argument.
// 1280x800 last: its picture (1066x800) has screen pixels of many kinds.
constexpr Size Sizes[] = {
    {640, 480, false}, {1366, 768, false}, {1920, 1080, false}, {1920, 1080, true}, {1280, 800, false}};

void SetLabel(benchmark::State& state, const Size& size) {
  state.SetLabel(std::to_string(size.w) + "x" + std::to_string(size.h) + (size.whole_only ? " whole" : " sharp"));
}

// A screen with an edge at every pixel, the scaler's worst case.
const uint8_t* BusyScreen() {
  static std::vector<uint8_t> screen;
  if (screen.empty()) {
    screen.resize(640 * 480);
    for (size_t i = 0; i < screen.size(); ++i) screen[i] = static_cast<uint8_t>((i * 7 + i / 640) & 15);
  }
  return screen.data();
}

// n pixels of one colour, four at a time.
void FillRow(uint32_t* out, int n, uint32_t colour) {
  int x = 0;
#if defined(__SSE2__)
  const __m128i four = _mm_set1_epi32(static_cast<int>(colour));
  for (; x + 4 <= n; x += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), four);
#endif
  for (; x < n; ++x) out[x] = colour;
  benchmark::DoNotOptimize(out);
}

// Nanoseconds to write every pixel of r once, the least any scaler must do:
// a loop of 16-byte stores, four pixels each (the widest store the scaler
// uses), or memset (the fastest way to fill memory).
double WriteOnceNs(const plat::TargetRect& r, std::vector<uint32_t>& target, int pitch, bool with_memset, int round) {
  const auto start = std::chrono::steady_clock::now();
  for (int y = r.y1; y <= r.y2; ++y) {
    uint32_t* row = target.data() + static_cast<size_t>(y) * pitch;
    if (with_memset) {
      std::memset(row + r.x1, (y + round) & 0xFF, static_cast<size_t>(r.x2 - r.x1 + 1) * sizeof(uint32_t));
      continue;
    }
    FillRow(row + r.x1, r.x2 - r.x1 + 1, static_cast<uint32_t>(y + round));
  }
  benchmark::ClobberMemory();
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

// Prints, beside the time, the ratio to writing the same output once with
// 16-byte stores ("to_write_once"; the goal at 1920x1080 is at most 3) and
// with memset ("to_memset"). The three are timed in turn, round after round
// into the same target, and each ratio is of the best rounds: a machine
// that is busy for a moment slows one round of each alike, not the scaler's
// rounds alone.
void Scale(benchmark::State& state, int x1, int y1, int x2, int y2) {
  const Size& size = Sizes[state.range(0)];
  const plat::ScaleLayout layout = plat::LayoutScreen(size.w, size.h, size.whole_only);
  std::vector<uint32_t> target(static_cast<size_t>(size.w) * size.h);
  const plat::TargetRect r = plat::ScaledRect(layout, x1, y1, x2, y2);
  auto scale = [&] {
    plat::ScaleScreenRect(BusyScreen(), plat::VgaPalette, layout, x1, y1, x2, y2, target.data(), size.w);
    benchmark::ClobberMemory();
  };
  for (auto _ : state) scale();
  double scale_ns = 1e18, write_once_ns = 1e18, memset_ns = 1e18;
  for (int round = 0; round < 50; ++round) {
    const auto start = std::chrono::steady_clock::now();
    scale();
    scale_ns =
        std::min(scale_ns, std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
    write_once_ns = std::min(write_once_ns, WriteOnceNs(r, target, size.w, false, round));
    memset_ns = std::min(memset_ns, WriteOnceNs(r, target, size.w, true, round));
  }
  state.counters["to_write_once"] = scale_ns / write_once_ns;
  state.counters["to_memset"] = scale_ns / memset_ns;
  SetLabel(state, size);
}

void BM_ScaleFullFrame(benchmark::State& state) { Scale(state, 0, 0, 639, 479); }
BENCHMARK(BM_ScaleFullFrame)->DenseRange(0, 4);

void BM_ScaleKeyRectangle(benchmark::State& state) { Scale(state, KeyX1, KeyY1, KeyX2, KeyY2); }
BENCHMARK(BM_ScaleKeyRectangle)->DenseRange(0, 4);

// Opens the SDL screen once; false when there is no SDL video to open.
bool OpenSdlScreen() {
#if KLTT_HAVE_SDL
  static int state = 0;  // 0 not tried, 1 open, -1 unavailable
  if (state == 0) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    state = plat::SdlVideoAvailable() ? 1 : -1;
    if (state > 0) {
      plat::UseSdlBackend();
      plat::OpenScreen();
      plat::Delay(0);
    }
  }
  return state > 0;
#else
  return false;
#endif
}

void Present(benchmark::State& state, int x1, int y1, int x2, int y2) {
#if KLTT_HAVE_SDL
  if (!OpenSdlScreen()) {
    state.SkipWithError("no SDL video driver");
    return;
  }
  const Size& size = Sizes[state.range(0)];
  plat::SetSdlWholeScalingOnly(size.whole_only);
  plat::SetSdlWindowSize(size.w, size.h);
  const plat::Backend* backend = plat::CurrentBackend();
  for (auto _ : state) {
    backend->present(plat::ScreenPixels(), x1, y1, x2, y2);
    plat::ShowSdlPresented();
  }
  SetLabel(state, size);
#else
  (void)x1, (void)y1, (void)x2, (void)y2;
  state.SkipWithError("built without SDL");
#endif
}

void BM_PresentFullFrame(benchmark::State& state) { Present(state, 0, 0, plat::MaxX(), plat::MaxY()); }
BENCHMARK(BM_PresentFullFrame)->DenseRange(0, 3);

void BM_PresentKeyRectangle(benchmark::State& state) { Present(state, KeyX1, KeyY1, KeyX2, KeyY2); }
BENCHMARK(BM_PresentKeyRectangle)->DenseRange(0, 3);

// A key redrawn and shown, as the exercise's flash does it between its waits.
void BM_DrawAndPresentKey(benchmark::State& state) {
  if (!OpenSdlScreen()) {
    state.SkipWithError("no SDL video driver");
    return;
  }
#if KLTT_HAVE_SDL
  plat::SetSdlWholeScalingOnly(false);
  plat::SetSdlWindowSize(1366, 768);
#endif
  int colour = 0;
  for (auto _ : state) {
    plat::SetFillColour(colour = (colour + 1) & 15);
    plat::Bar(KeyX1, KeyY1, KeyX2, KeyY2);
    plat::Delay(0);  // scales what changed
#if KLTT_HAVE_SDL
    plat::ShowSdlPresented();  // and sends it, as the flash's wait does
#endif
  }
}
BENCHMARK(BM_DrawAndPresentKey);

}  // namespace
