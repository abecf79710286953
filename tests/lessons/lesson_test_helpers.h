// Helpers for the lesson screens' tests: the headless backend with every wait
// (a delay or a key wait) recording the screen as it stands, so that the
// pressed pass of a key flash or a chart that is gone again can still be
// looked at; and a probe for a glyph at a place.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"
#include "screen/markup.h"

namespace lessontest {

struct Frame {
  char kind;  // 'd' a delay, 'k' a key wait
  int value;  // the delay's milliseconds, or the key wait's timeout
  std::vector<uint8_t> pixels;
};

inline std::vector<Frame> Frames;
inline const plat::Backend* InnerBackend = nullptr;
inline plat::Backend RecordingBackend;
// A key wait polls once a clock tick: only the first poll of a wait is kept.
inline bool PollRecorded = false;

inline void RecordFrame(char kind, int value) {
  const uint8_t* p = plat::ScreenPixels();
  Frames.push_back({kind, value, std::vector<uint8_t>(p, p + plat::ScreenWidth * plat::ScreenHeight)});
}

// Call after StartHeadless.
inline void RecordScreens() {
  InnerBackend = plat::CurrentBackend();
  RecordingBackend = *InnerBackend;
  Frames.clear();
  PollRecorded = false;
  RecordingBackend.delay = [](int duration_ms) {
    RecordFrame('d', duration_ms);
    PollRecorded = false;
    InnerBackend->delay(duration_ms);
  };
  RecordingBackend.wait_key = [](int timeout_ms) {
    if (timeout_ms != 0 || !PollRecorded) RecordFrame('k', timeout_ms);
    PollRecorded = timeout_ms == 0;
    return InnerBackend->wait_key(timeout_ms);
  };
  RecordingBackend.take_key = [] {
    PollRecorded = false;
    return InnerBackend->take_key();
  };
  plat::UseBackend(&RecordingBackend);
}

inline std::vector<const Frame*> Delays() {
  std::vector<const Frame*> out;
  for (const Frame& f : Frames)
    if (f.kind == 'd') out.push_back(&f);
  return out;
}

// Puts a recorded frame on the screen (for probes and golden images).
inline void ShowFrame(const Frame& frame) {
  plat::SavedImage image;
  image.width = plat::ScreenWidth;
  image.height = plat::ScreenHeight;
  image.pixels = frame.pixels;
  plat::PutImage(0, 0, image);
}

inline int FramePixel(const Frame& frame, int x, int y) { return frame.pixels[y * plat::ScreenWidth + x]; }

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
inline int BoxMismatches(const uint8_t* pixels, int x, int y, std::vector<Ink> inks, int background, Clip clip) {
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
