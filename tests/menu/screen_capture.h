// Test helper: the screen as it stood each time the program took a key or
// began a pause, for looking inside boxes that restore the screen before
// they return.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/platform.h"

namespace capture {

using Screen = std::vector<uint8_t>;

inline const plat::Backend* inner = nullptr;
inline plat::Backend wrapped;
inline std::vector<Screen> key_screens;    // before key i was taken
inline std::vector<Screen> delay_screens;  // at the start of pause i
inline std::vector<int> delays_ms;
// Runs after each key's screen was copied (for marking the screen).
inline std::function<void(int key_index)> on_key;

inline Screen Now() {
  const uint8_t* p = plat::ScreenPixels();
  return Screen(p, p + plat::ScreenWidth * plat::ScreenHeight);
}

// Wraps the backend chosen last (call right after StartHeadless).
inline void Install() {
  inner = plat::CurrentBackend();
  wrapped = *inner;
  key_screens.clear();
  delay_screens.clear();
  delays_ms.clear();
  on_key = nullptr;
  wrapped.take_key = [] {
    key_screens.push_back(Now());
    if (on_key) on_key(static_cast<int>(key_screens.size()) - 1);
    return inner->take_key();
  };
  wrapped.delay = [](int duration_ms) {
    delay_screens.push_back(Now());
    delays_ms.push_back(duration_ms);
    inner->delay(duration_ms);
  };
  plat::UseBackend(&wrapped);
}

// Puts a copied screen back, so that golden comparisons can look at it.
inline void Show(const Screen& screen) {
  plat::SavedImage image;
  image.width = plat::ScreenWidth;
  image.height = plat::ScreenHeight;
  image.pixels = screen;
  plat::PutImage(0, 0, image);
}

}  // namespace capture
