// Sharp scaling of the screen into a 32-bit target, one rectangle at a time.
#include "platform/sdl/sharp_scale.h"

#include <algorithm>
#include <cstring>

#include "platform/platform.h"

namespace plat {
namespace {

// The source is the screen.
constexpr int SourceW = ScreenWidth;
constexpr int SourceH = ScreenHeight;
// Widest target row handled; wider targets are cut at the right.
constexpr int MaxTargetW = 16384;

// Where one picture pixel o (of a picture `size` pixels long) takes its
// colour from along one axis of a source `source` pixels long: source pixel
// `from`, mixed with from + 1 by `weight` / 256 when it straddles their edge.
struct Sample {
  int from;
  int weight;  // 0..256, the share of from + 1
};

Sample SampleAt(int o, int size, int source) {
  // In units of 1/size source pixels the picture pixel spans [start, end).
  const int64_t start = static_cast<int64_t>(o) * source;
  const int64_t end = start + source;
  const int from = static_cast<int>(start / size);
  const int64_t edge = static_cast<int64_t>(from + 1) * size;
  if (end <= edge || from + 1 >= source) return {from, 0};
  return {from, static_cast<int>(((end - edge) * 256 + source / 2) / source)};
}

// a and b mixed channel by channel, rounded; weight 0..256 is b's share.
// Two channels at a time: each sum stays within its 16 bits.
inline uint32_t Mix(uint32_t a, uint32_t b, uint32_t weight) {
  const uint32_t keep = 256 - weight;
  constexpr uint32_t Half = 0x00800080u;
  const uint32_t low = ((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * weight + Half) >> 8 & 0x00FF00FFu;
  const uint32_t high = ((a >> 8 & 0x00FF00FFu) * keep + (b >> 8 & 0x00FF00FFu) * weight + Half) & 0xFF00FF00u;
  return low | high;
}

// Column samples and two horizontally scaled source rows of the rectangle
// being scaled (one caller at a time).
Sample column[MaxTargetW];
uint32_t rows[2][MaxTargetW];

}  // namespace

ScaleLayout LayoutScreen(int target_w, int target_h, bool whole_only) {
  ScaleLayout layout;
  layout.target_w = std::max(1, target_w);
  layout.target_h = std::max(1, target_h);
  if (whole_only) {
    const int k = std::max(1, std::min(layout.target_w / SourceW, layout.target_h / SourceH));
    layout.picture_w = SourceW * k;
    layout.picture_h = SourceH * k;
  } else if (static_cast<int64_t>(layout.target_w) * 3 >= static_cast<int64_t>(layout.target_h) * 4) {
    layout.picture_h = layout.target_h;
    layout.picture_w = layout.target_h * 4 / 3;
  } else {
    layout.picture_w = layout.target_w;
    layout.picture_h = layout.target_w * 3 / 4;
  }
  layout.picture_w = std::max(layout.picture_w, SourceW);
  layout.picture_h = std::max(layout.picture_h, SourceH);
  layout.offset_x = std::max(0, (layout.target_w - layout.picture_w) / 2);
  layout.offset_y = std::max(0, (layout.target_h - layout.picture_h) / 2);
  return layout;
}

TargetRect ScaledRect(const ScaleLayout& layout, int x1, int y1, int x2, int y2) {
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, SourceW - 1);
  y2 = std::min(y2, SourceH - 1);
  if (x1 > x2 || y1 > y2) return {0, 0, -1, -1};
  // Picture pixels whose span meets the source rectangle.
  auto first = [](int s, int size, int source) { return static_cast<int>(static_cast<int64_t>(s) * size / source); };
  auto last = [](int s, int size, int source) {
    return static_cast<int>((static_cast<int64_t>(s + 1) * size + source - 1) / source) - 1;
  };
  TargetRect r;
  r.x1 = layout.offset_x + first(x1, layout.picture_w, SourceW);
  r.y1 = layout.offset_y + first(y1, layout.picture_h, SourceH);
  r.x2 = layout.offset_x + last(x2, layout.picture_w, SourceW);
  r.y2 = layout.offset_y + last(y2, layout.picture_h, SourceH);
  r.x2 = std::min({r.x2, layout.target_w - 1, MaxTargetW - 1});
  r.y2 = std::min(r.y2, layout.target_h - 1);
  if (r.x1 > r.x2 || r.y1 > r.y2) return {0, 0, -1, -1};
  return r;
}

TargetRect ScaleScreenRect(const uint8_t* screen, const uint32_t colours[16], const ScaleLayout& layout, int x1, int y1,
                           int x2, int y2, uint32_t* target, int pitch_pixels) {
  const TargetRect r = ScaledRect(layout, x1, y1, x2, y2);
  if (r.x1 > r.x2) return r;
  const int width = r.x2 - r.x1 + 1;
  for (int i = 0; i < width; ++i) column[i] = SampleAt(r.x1 - layout.offset_x + i, layout.picture_w, SourceW);

  // The two source rows scaled last; rows are asked for top to bottom.
  int row_source[2] = {-1, -1};
  auto scaled_row = [&](int sy) -> const uint32_t* {
    if (row_source[0] == sy) return rows[0];
    if (row_source[1] == sy) return rows[1];
    const int slot = row_source[0] < row_source[1] ? 0 : 1;
    row_source[slot] = sy;
    const uint8_t* in = screen + sy * SourceW;
    uint32_t* out = rows[slot];
    for (int i = 0; i < width; ++i) {
      const Sample s = column[i];
      const uint32_t c = colours[in[s.from] & 15];
      out[i] = s.weight == 0 ? c : Mix(c, colours[in[s.from + 1] & 15], static_cast<uint32_t>(s.weight));
    }
    return out;
  };

  for (int ty = r.y1; ty <= r.y2; ++ty) {
    const Sample s = SampleAt(ty - layout.offset_y, layout.picture_h, SourceH);
    uint32_t* out = target + static_cast<int64_t>(ty) * pitch_pixels + r.x1;
    const uint32_t* a = scaled_row(s.from);
    if (s.weight == 0) {
      std::memcpy(out, a, static_cast<size_t>(width) * sizeof(uint32_t));
      continue;
    }
    // Fetching s.from + 1 keeps a: the slot it takes held a row above s.from.
    const uint32_t* b = scaled_row(s.from + 1);
    for (int i = 0; i < width; ++i) out[i] = Mix(a[i], b[i], static_cast<uint32_t>(s.weight));
  }
  return r;
}

}  // namespace plat
