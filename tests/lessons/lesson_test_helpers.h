// Glyph probes for the lesson screens' tests: how many pixels of an 8x20 box
// differ from NormalFont glyphs drawn there. (Screens recorded at each wait
// come from testsupport::RecordScreens.)
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"
#include "screen/markup.h"

namespace lessontest {

struct Clip {
  int x1, y1, x2, y2;
};

// Compares the 8x20 box at (x, y), inside clip, with NormalFont glyphs drawn
// there in order, each in its colour, over the background colour: the
// number of pixels that differ. An empty list expects the bare background.
struct Ink {
  uint8_t glyph;
  int colour;
};
inline int BoxMismatches(const uint8_t* pixels, int x, int y, const std::vector<Ink>& inks, int background, Clip clip) {
  int bad = 0;
  for (int r = 0; r < 20; ++r)
    for (int k = 0; k < 8; ++k) {
      const int px = x + k, py = y + r;
      if (px < clip.x1 || px > clip.x2 || py < clip.y1 || py > clip.y2) continue;
      int expected = background;
      for (const Ink& ink : inks)
        if (FontTables[ink.glyph * 20 + r] & (0x80 >> k)) expected = ink.colour;
      bad += pixels[py * plat::ScreenWidth + px] != expected;
    }
  return bad;
}

// Glyph c in ink with its box at (x, y), inside clip: ink where the glyph
// has a set bit, anything else where it has none.
inline int GlyphMismatches(const uint8_t* pixels, int x, int y, uint8_t c, int ink, Clip clip) {
  int bad = 0;
  for (int r = 0; r < 20; ++r) {
    const uint8_t row = FontTables[c * 20 + r];
    for (int k = 0; k < 8; ++k) {
      const int px = x + k, py = y + r;
      if (px < clip.x1 || px > clip.x2 || py < clip.y1 || py > clip.y2) continue;
      const bool set = (row & (0x80 >> k)) != 0;
      bad += set != (pixels[py * plat::ScreenWidth + px] == ink);
    }
  }
  return bad;
}

inline bool GlyphHasInk(uint8_t c) {
  for (int r = 0; r < 20; ++r)
    if (FontTables[c * 20 + r] != 0) return true;
  return false;
}

}  // namespace lessontest
