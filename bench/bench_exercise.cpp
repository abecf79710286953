// The typing exercise's drawing work: one keystroke (the key flashed
// without its waits, the character drawn, the cursor moved) and the whole
// on-screen keyboard.
#include <benchmark/benchmark.h>

#include <string>

#include "lessons/exercise.h"
#include "lessons/keyboards.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "screen/keys_colours.h"
#include "screen/markup.h"
#include "screen/services.h"
#include "screen/widgets.h"

namespace {

void OpenHeadlessScreen() {
  plat::UseHeadlessBackend(plat::HeadlessConfig{});
  plat::OpenScreen();
  PrepareFonts();
  DrawExerciseScreen(Course::Thai);
}

void BM_Keystroke(benchmark::State& state) {
  OpenHeadlessScreen();
  const std::string line = "\xA1\xD4\xB9";  // the line's characters, one at a time
  int col = 30;
  size_t position = 0;
  for (auto _ : state) {
    const auto typed = static_cast<uint8_t>(line[position]);
    FillBox((col - 1) * 9 + 1, 7 * 22 + 15, col * 9, 7 * 22 + 20, Green);  // the cursor erased
    DrawThaiKey(32, 55, 195, 0);
    const bool right = typed == static_cast<uint8_t>(line[position]);
    SetColour(right ? White : LightRed);
    DrawMarkupGrid(col, 8, std::string(1, static_cast<char>(typed)), true);
    if (InTypingBaseSet(typed)) ++col;
    FillBox((col - 1) * 9 + 1, 7 * 22 + 15, col * 9, 7 * 22 + 15, White);  // the cursor drawn
    position = (position + 1) % line.size();
    if (col > 60) col = 30;
    benchmark::DoNotOptimize(plat::ScreenPixels());
  }
}
BENCHMARK(BM_Keystroke);

void BM_WholeThaiKeyboard(benchmark::State& state) {
  OpenHeadlessScreen();
  for (auto _ : state) {
    for (int scan = 2; scan <= 58; ++scan) DrawThaiKey(scan, 55, 195, 0);
    benchmark::DoNotOptimize(plat::ScreenPixels());
  }
}
BENCHMARK(BM_WholeThaiKeyboard);

void BM_WholeEnglishKeyboard(benchmark::State& state) {
  OpenHeadlessScreen();
  for (auto _ : state) {
    for (int scan = 2; scan <= 58; ++scan) DrawEnglishKey(scan, 55, 195, 0);
    benchmark::DoNotOptimize(plat::ScreenPixels());
  }
}
BENCHMARK(BM_WholeEnglishKeyboard);

}  // namespace
