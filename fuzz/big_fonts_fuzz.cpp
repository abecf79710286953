// Big font files of any bytes, and headings of the same bytes drawn in them.
#include <string>

#include "fuzz/fuzz_support.h"
#include "screen/big_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::Prepare();
  fuzzing::WriteFile("Font1.Big", data, size);
  fuzzing::WriteFile("Font2.Big", data, size);
  fuzzing::Run([&] {
    LoadBigFonts();
    const std::string text(reinterpret_cast<const char*>(data), size < 255 ? size : 255);
    DrawBigText(1, 1, text);
    DrawBigText(-20, 470, "\x11" + text);
  });
  return 0;
}
