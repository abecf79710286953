// The cost of drawing text: a 64-character Thai line in the 8x20 fonts and a
// lesson heading in the big font.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "screen/big_text.h"
#include "screen/markup.h"
#include "screen/services.h"
#include "screen/tis620.h"

namespace {

void StartScreen() {
  plat::UseHeadlessBackend(plat::HeadlessConfig{});
  plat::OpenScreen();
  PrepareFonts();
}

// The big fonts are read from the working directory, or else from the
// build's data folder beside the benchmark program.
bool LoadFontsFromData() {
  namespace fs = std::filesystem;
  if (!fs::exists("Font1.Big")) {
    std::error_code ec;
    const fs::path data = fs::canonical("/proc/self/exe", ec).parent_path().parent_path() / "data";
    if (ec || !fs::exists(data / "Font1.Big")) return false;
    fs::current_path(data);
  }
  LoadBigFonts();
  return true;
}

void BM_DrawMarkupThaiLine(benchmark::State& state) {
  StartScreen();
  const std::string line = "\0036\x03" + Tis("ก่อนที่จะเริ่มพิมพ์ ให้วางนิ้วบนแป้นเหย้าให้ถูกต้อง แล้วพิมพ์ตามที่เห็นบนจอภาพ").substr(0, 64);
  for (auto _ : state) {
    DrawMarkup(8, 100, line, false);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(line.size()));
}
BENCHMARK(BM_DrawMarkupThaiLine);

void BM_DrawBigTextHeading(benchmark::State& state) {
  StartScreen();
  if (!LoadFontsFromData()) {
    state.SkipWithError("Font1.Big not found");
    return;
  }
  const std::string heading = "\x11\0039  " + Tis("การวางนิ้วบนแป้นเหย้า");
  for (auto _ : state) {
    DrawBigText(150, 150, heading);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawBigTextHeading);

}  // namespace
