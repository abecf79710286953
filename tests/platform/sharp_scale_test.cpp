// The window's scaler: where the picture goes in a window or a full screen,
// and which screen pixels each of its pixels is made of.
#include "platform/sdl/sharp_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace {

constexpr uint32_t Border = 0xDEADBEEF;  // target pixels the scaler must not touch

// A screen where neighbouring pixels differ: every edge is an edge.
std::vector<uint8_t> PatternScreen(uint32_t seed) {
  std::vector<uint8_t> screen(640 * 480);
  for (auto& p : screen) {
    seed = seed * 1103515245u + 12345u;
    p = static_cast<uint8_t>(seed >> 16 & 15);
  }
  return screen;
}

struct Target {
  int w, h;
  std::vector<uint32_t> pixels;
  Target(int width, int height) : w(width), h(height), pixels(static_cast<size_t>(width) * height, Border) {}
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * w + x]; }
};

plat::TargetRect ScaleAll(const std::vector<uint8_t>& screen, const plat::ScaleLayout& layout, Target& target) {
  return plat::ScaleScreenRect(screen.data(), plat::VgaPalette, layout, 0, 0, 639, 479, target.pixels.data(), target.w);
}

TEST(SharpScale, LaysThePictureOutAtTheLargestFourByThreeOrWholeMultiple) {
  struct Case {
    int w, h;
    bool whole_only;
    int picture_w, picture_h, offset_x, offset_y;
  } cases[] = {
      {1366, 768, false, 1024, 768, 171, 0},                                        // the school laptop
      {1920, 1080, false, 1440, 1080, 240, 0}, {900, 700, false, 900, 675, 0, 12},  // a window taller than 4:3
      {1280, 960, false, 1280, 960, 0, 0},     {640, 480, false, 640, 480, 0, 0},
      {1366, 768, true, 640, 480, 363, 144},  // --integer
      {1920, 1080, true, 1280, 960, 320, 60},  {2560, 1440, true, 1920, 1440, 320, 0},
      {600, 400, false, 640, 480, 0, 0},  // smaller than the screen: its top-left part
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + (c.whole_only ? " whole" : ""));
    const plat::ScaleLayout l = plat::LayoutScreen(c.w, c.h, c.whole_only);
    EXPECT_EQ(l.picture_w, c.picture_w);
    EXPECT_EQ(l.picture_h, c.picture_h);
    EXPECT_EQ(l.offset_x, c.offset_x);
    EXPECT_EQ(l.offset_y, c.offset_y);
  }
}

// At a whole factor every window pixel is exactly its screen pixel's colour.
TEST(SharpScale, WholeFactorsGiveExactCopies) {
  const std::vector<uint8_t> screen = PatternScreen(1);
  for (const auto& [w, h, whole_only] : {std::tuple{640, 480, false}, std::tuple{1280, 960, false},
                                         std::tuple{1920, 1440, false}, std::tuple{1920, 1080, true}}) {
    SCOPED_TRACE(w);
    const plat::ScaleLayout l = plat::LayoutScreen(w, h, whole_only);
    Target t(w, h);
    ScaleAll(screen, l, t);
    const int k = l.picture_w / 640;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const int px = x - l.offset_x, py = y - l.offset_y;
        const bool inside = px >= 0 && py >= 0 && px < l.picture_w && py < l.picture_h;
        const uint32_t want = inside ? plat::VgaPalette[screen[(py / k) * 640 + px / k]] : Border;
        ASSERT_EQ(t.At(x, y), want) << x << "," << y;
      }
    }
  }
}

// At 1366x768 the picture is 1024x768 in the middle. Each of its pixels is
// made of the screen pixels it covers, in proportion (computed here
// independently, in floating point): one screen pixel alone, or two or four
// neighbours where it straddles their edges. Nothing outside is touched.
TEST(SharpScale, At1366x768EachPixelMixesTheScreenPixelsItCovers) {
  const std::vector<uint8_t> screen = PatternScreen(7);
  const plat::ScaleLayout l = plat::LayoutScreen(1366, 768, false);
  Target t(1366, 768);
  const plat::TargetRect r = ScaleAll(screen, l, t);
  EXPECT_EQ(r.x1, 171);
  EXPECT_EQ(r.x2, 1194);
  EXPECT_EQ(r.y1, 0);
  EXPECT_EQ(r.y2, 767);
  const double sx = 640.0 / 1024, sy = 480.0 / 768;
  int pure = 0;
  for (int y = 0; y < 768; ++y) {
    for (int x = 0; x < 1366; ++x) {
      if (x < 171 || x > 1194) {
        ASSERT_EQ(t.At(x, y), Border) << x << "," << y;
        continue;
      }
      // The window pixel's span on the screen, and how much of it each of
      // the (at most two) screen columns and rows holds.
      const double left = (x - 171) * sx, top = y * sy;
      const int c0 = static_cast<int>(left), r0 = static_cast<int>(top);
      const double cw1 = std::max(0.0, left + sx - (c0 + 1)) / sx, rw1 = std::max(0.0, top + sy - (r0 + 1)) / sy;
      pure += cw1 == 0 && rw1 == 0;
      for (int channel = 0; channel < 3; ++channel) {
        auto value = [&](int c, int row) {
          c = std::min(c, 639);
          row = std::min(row, 479);
          return static_cast<double>(plat::VgaPalette[screen[row * 640 + c]] >> (8 * channel) & 0xFF);
        };
        const double want = (1 - rw1) * ((1 - cw1) * value(c0, r0) + cw1 * value(c0 + 1, r0)) +
                            rw1 * ((1 - cw1) * value(c0, r0 + 1) + cw1 * value(c0 + 1, r0 + 1));
        const double got = t.At(x, y) >> (8 * channel) & 0xFF;
        ASSERT_NEAR(got, want, 2.0) << x << "," << y << " channel " << channel;
      }
    }
  }
  // Sharp, not blurred: at 1.6x half the window columns and half the rows
  // lie within one screen pixel, so a quarter of the pixels are one screen
  // pixel's colour unmixed (plain bilinear filtering leaves almost none).
  EXPECT_EQ(pure, 1024 * 768 / 4);
  // The corners are the screen's corners.
  EXPECT_EQ(t.At(171, 0), plat::VgaPalette[screen[0]]);
  EXPECT_EQ(t.At(1194, 767), plat::VgaPalette[screen[479 * 640 + 639]]);
}

// A changed rectangle scaled on its own brings the window to exactly what
// scaling the whole changed screen gives, and touches nothing else.
TEST(SharpScale, AChangedRectangleAloneGivesTheSamePictureAsTheWhole) {
  struct Case {
    int w, h;
    bool whole_only;
    int x1, y1, x2, y2;
  } cases[] = {
      {1366, 768, false, 193, 314, 222, 348},  // a key of the on-screen keyboard
      {1920, 1080, false, 0, 0, 0, 0},         // one pixel at a corner
      {1920, 1080, false, 639, 479, 639, 479}, {900, 700, false, 100, 170, 107, 189},  // a character cell
      {1920, 1080, true, 50, 60, 300, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " " + std::to_string(c.x1) + "," + std::to_string(c.y1));
    const plat::ScaleLayout l = plat::LayoutScreen(c.w, c.h, c.whole_only);
    std::vector<uint8_t> screen = PatternScreen(3);
    Target partial(c.w, c.h);
    ScaleAll(screen, l, partial);
    for (int y = c.y1; y <= c.y2; ++y)
      for (int x = c.x1; x <= c.x2; ++x) screen[y * 640 + x] = static_cast<uint8_t>((screen[y * 640 + x] + 5) & 15);
    Target whole(c.w, c.h);
    ScaleAll(screen, l, whole);
    std::vector<uint32_t> before = partial.pixels;
    const plat::TargetRect r = plat::ScaleScreenRect(screen.data(), plat::VgaPalette, l, c.x1, c.y1, c.x2, c.y2,
                                                     partial.pixels.data(), partial.w);
    EXPECT_TRUE(partial.pixels == whole.pixels);
    // What it wrote lies inside the rectangle it gave.
    for (int y = 0; y < c.h; ++y) {
      for (int x = 0; x < c.w; ++x) {
        if (x < r.x1 || x > r.x2 || y < r.y1 || y > r.y2) {
          ASSERT_EQ(partial.At(x, y), before[static_cast<size_t>(y) * c.w + x]) << x << "," << y;
        }
      }
    }
  }
}

// The picture pixel by pixel, the plain way: each target pixel takes the
// source pixel its span starts in, mixed with the next one (per axis, then
// the two rows) by the share of the span that lies in it, in 1/256 rounded.
struct ModelSample {
  int from, weight;
};
ModelSample ModelSampleAt(int o, int size, int source) {
  const int64_t start = int64_t{o} * source, end = start + source;
  const int from = static_cast<int>(start / size);
  const int64_t edge = int64_t{from + 1} * size;
  if (end <= edge || from + 1 >= source) return {from, 0};
  return {from, static_cast<int>(((end - edge) * 256 + source / 2) / source)};
}
uint32_t ModelMix(uint32_t a, uint32_t b, int weight) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t ca = a >> shift & 0xFF, cb = b >> shift & 0xFF;
    out |= ((ca * static_cast<uint32_t>(256 - weight) + cb * static_cast<uint32_t>(weight) + 128) >> 8) << shift;
  }
  return out;
}
uint32_t ModelPixel(const std::vector<uint8_t>& screen, const uint32_t colours[16], const plat::ScaleLayout& l, int tx,
                    int ty) {
  const ModelSample sx = ModelSampleAt(tx - l.offset_x, l.picture_w, 640);
  const ModelSample sy = ModelSampleAt(ty - l.offset_y, l.picture_h, 480);
  auto row = [&](int y) {
    const uint32_t a = colours[screen[static_cast<size_t>(y) * 640 + sx.from]];
    return sx.weight == 0 ? a : ModelMix(a, colours[screen[static_cast<size_t>(y) * 640 + sx.from + 1]], sx.weight);
  };
  const uint32_t top = row(sy.from);
  return sy.weight == 0 ? top : ModelMix(top, row(sy.from + 1), sy.weight);
}

// Every size a window may take, one after another (each new layout and
// colour table replaces what the scaler prepared for the last), whole
// frames and rectangles: each pixel is what the plain model gives.
TEST(SharpScale, EveryPixelIsTheAreaWeightedMixOfWhatItCovers) {
  uint32_t grey_colours[16];
  for (int i = 0; i < 16; ++i) grey_colours[i] = 0x01010101u * static_cast<uint32_t>(i * 17);
  struct Case {
    int w, h;
    bool whole_only;
    const uint32_t* colours;
    int x1, y1, x2, y2;
  } cases[] = {
      {1366, 768, false, plat::VgaPalette, 0, 0, 639, 479},
      {1920, 1080, false, plat::VgaPalette, 0, 0, 639, 479},
      {1920, 1080, false, grey_colours, 0, 0, 639, 479},
      {641, 481, false, plat::VgaPalette, 0, 0, 639, 479},
      {1023, 769, false, plat::VgaPalette, 0, 0, 639, 479},
      {2560, 1440, false, grey_colours, 3, 5, 70, 90},
      {800, 600, false, plat::VgaPalette, 601, 401, 639, 479},
      {1366, 768, false, plat::VgaPalette, 193, 314, 222, 348},
      {640, 480, false, plat::VgaPalette, 10, 10, 20, 20},
      {1280, 1024, true, plat::VgaPalette, 0, 0, 639, 479},
      {3000, 2000, false, plat::VgaPalette, 630, 470, 639, 479},
      {3600, 2700, false, grey_colours, 300, 200, 340, 230},      // more than four whole pixels to a screen pixel
      {5200, 3900, false, plat::VgaPalette, 100, 100, 130, 120},  // more than seven
      {1001, 751, false, grey_colours, 0, 0, 639, 479},           // many kinds of screen pixel across
      {1440, 1080, false, plat::VgaPalette, 0, 0, 639, 479},      // back to a few kinds, colours changed
  };
  const std::vector<uint8_t> screen = PatternScreen(11);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " " + std::to_string(c.x1) + "," +
                 std::to_string(c.y1));
    const plat::ScaleLayout l = plat::LayoutScreen(c.w, c.h, c.whole_only);
    Target t(c.w, c.h);
    const plat::TargetRect r =
        plat::ScaleScreenRect(screen.data(), c.colours, l, c.x1, c.y1, c.x2, c.y2, t.pixels.data(), t.w);
    const plat::TargetRect expected = plat::ScaledRect(l, c.x1, c.y1, c.x2, c.y2);
    ASSERT_EQ(r.x1, expected.x1);
    ASSERT_EQ(r.y2, expected.y2);
    int wrong = 0;
    for (int y = 0; y < c.h; ++y) {
      for (int x = 0; x < c.w; ++x) {
        const bool inside = x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2;
        const uint32_t want = inside ? ModelPixel(screen, c.colours, l, x, y) : Border;
        if (t.At(x, y) != want && ++wrong <= 3) ADD_FAILURE() << "pixel " << x << "," << y;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace
