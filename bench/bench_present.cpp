// Presenting the screen through the SDL backend: a whole frame, and the
// rectangle of one on-screen key as a keystroke's flash sends it. Runs on
// SDL's dummy video driver unless SDL_VIDEODRIVER names another (for
// example x11 with DISPLAY set, to include the X server's side).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/platform.h"
#if KLTT_HAVE_SDL
#include "platform/sdl/sdl_backend.h"
#endif

namespace {

// The D key of the keyboard picture at (55, 195).
constexpr int KeyX1 = 193, KeyY1 = 314, KeyX2 = 222, KeyY2 = 348;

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
    }
  }
  return state > 0;
#else
  return false;
#endif
}

void Present(benchmark::State& state, int x1, int y1, int x2, int y2) {
  if (!OpenSdlScreen()) {
    state.SkipWithError("no SDL video driver");
    return;
  }
  const plat::Backend* backend = plat::CurrentBackend();
  for (auto _ : state) backend->present(plat::ScreenPixels(), x1, y1, x2, y2);
  state.SetItemsProcessed(state.iterations() * (x2 - x1 + 1) * (y2 - y1 + 1));
}

void BM_PresentFullFrame(benchmark::State& state) { Present(state, 0, 0, plat::MaxX(), plat::MaxY()); }
BENCHMARK(BM_PresentFullFrame);

void BM_PresentKeyRectangle(benchmark::State& state) { Present(state, KeyX1, KeyY1, KeyX2, KeyY2); }
BENCHMARK(BM_PresentKeyRectangle);

// A key redrawn and shown, as the exercise's flash does it between its waits.
void BM_DrawAndPresentKey(benchmark::State& state) {
  if (!OpenSdlScreen()) {
    state.SkipWithError("no SDL video driver");
    return;
  }
  int colour = 0;
  for (auto _ : state) {
    plat::SetFillColour(colour = (colour + 1) & 15);
    plat::Bar(KeyX1, KeyY1, KeyX2, KeyY2);
    plat::Delay(0);  // shows what changed
  }
}
BENCHMARK(BM_DrawAndPresentKey);

}  // namespace
