// The cost of the drawing primitives under every screen.
#include <benchmark/benchmark.h>

#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace {

void StartScreen() {
  plat::UseHeadlessBackend({});
  plat::OpenScreen();
}

void BM_FullScreenBar(benchmark::State& state) {
  StartScreen();
  int colour = 0;
  for (auto _ : state) {
    plat::SetFillColour(colour++ & 15);
    plat::Bar(0, 0, 639, 479);
    benchmark::DoNotOptimize(plat::ScreenPixels()[1000]);
  }
}
BENCHMARK(BM_FullScreenBar);

// One glyph row is a 16-pixel patterned line; a line of text is hundreds.
void BM_ThousandPatternedLines(benchmark::State& state) {
  StartScreen();
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      plat::SetLinePattern(static_cast<uint16_t>(0x5A3C + i));
      plat::Line(i % 600, i % 460, i % 600 + 15, i % 460);
    }
    benchmark::DoNotOptimize(plat::ScreenPixels()[1000]);
  }
  plat::SetSolidLine();
}
BENCHMARK(BM_ThousandPatternedLines);

void BM_SaveAndRestoreFingerChartArea(benchmark::State& state) {
  StartScreen();
  plat::SavedImage saved;
  for (auto _ : state) {
    plat::GetImage(55, 335, 600, 450, saved);
    plat::PutImage(55, 335, saved);
    plat::FreeImage(saved);
  }
}
BENCHMARK(BM_SaveAndRestoreFingerChartArea);

// A wait on the headless backend: presenting the changed area and polling.
void BM_PresentAndPoll(benchmark::State& state) {
  StartScreen();
  for (auto _ : state) {
    plat::PutPixel(10, 10, 3);
    benchmark::DoNotOptimize(plat::KeyAvailable());
  }
}
BENCHMARK(BM_PresentAndPoll);

}  // namespace
