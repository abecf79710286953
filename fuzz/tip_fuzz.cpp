// TIP.DAT of any bytes, shown at every tip number.
#include "fuzz/fuzz_support.h"
#include "menu/menu.h"
#include "screen/markup.h"
#include "screen/run_state.h"
#include "shell/screens.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::Prepare();
  static bool ready = false;
  if (!ready) {
    PrepareFonts();
    ResetMenus();
    ready = true;
  }
  fuzzing::WriteFile("TIP.DAT", data, size);
  fuzzing::Run([&] {
    plat::UseHeadlessBackend({});
    // The first byte also picks the tip, 0 to 25: 27 gives 1, and empty input gives 0.
    TipNumber = static_cast<uint8_t>(size > 0 ? data[0] % 26 : 0);
    ShowTipOfTheDay();
    // Runs on the state the first showing left; an I/O stop there skips it.
    ShowTipOfTheDay();
  });
  return 0;
}
