// KLtt.ini of any bytes: read, brought into range, written back.
#include "fuzz/fuzz_support.h"
#include "screen/run_state.h"
#include "shell/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::Prepare();
  fuzzing::WriteFile("KLtt.ini", data, size);
  fuzzing::Run([] {
    ReadSettings();
    if (ThaiKeyboardMode > 1 || SoundOn > 1 || MenuColour > 14 ||
        (MenuLanguage != ThaiMenus && MenuLanguage != EnglishMenus) || TipNumber > 25)
      abort();
    WriteSettings();
  });
  return 0;
}
