// The shared drawing code: every backend shows the same 640x480 buffer of
// colour indices, drawn here.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/platform.h"
#include "platform/screen_internal.h"

namespace plat {

// Keeps one screen of colour indices, the current colours and line style, and a short list of
// changed rectangles. Shapes end in Plot or HorizontalSpan, which clip, write the buffer and
// record the change; TakeDirtyRects then hands the list over and empties it. All corners are
// inclusive. Bar and PutImage also drop the click registrations under the area they cover. The
// palette entries are 0xRRGGBB, indexed by the values in the buffer.
const uint32_t VgaPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

namespace {

// Row by row, pixel (x, y) at y * ScreenWidth + x. Writers mask colours with 15, so the values
// stay valid palette indices.
uint8_t screen_pixels[ScreenWidth * ScreenHeight];
int draw_colour = 15;
int fill_colour = 15;
bool solid_line = true;
uint16_t line_pattern = 0xFFFF;

// What changed since the last present: a few rectangles, each growing over
// drawing near it, so a keystroke's cell and the key it flashes stay apart.
constexpr int DirtySlack = 8;  // pixels between two drawings that still share a rectangle
DirtyRect dirty[MaxDirtyRects];
int dirty_count = 0;
int dirty_last = 0;  // the rectangle grown last: most drawing lands there again

// True when the two areas overlap or lie within the slack on both axes: a rectangle ending at x2 =
// 10 accepts one starting at 18, but not at 19.
inline bool Near(const DirtyRect& r, int x1, int y1, int x2, int y2) {
  return x1 <= r.x2 + DirtySlack && x2 >= r.x1 - DirtySlack && y1 <= r.y2 + DirtySlack && y2 >= r.y1 - DirtySlack;
}

inline void Grow(DirtyRect& r, int x1, int y1, int x2, int y2) {
  r.x1 = std::min(r.x1, x1);
  r.y1 = std::min(r.y1, y1);
  r.x2 = std::max(r.x2, x2);
  r.y2 = std::max(r.y2, y2);
}

int64_t Area(int x1, int y1, int x2, int y2) { return int64_t{x2 - x1 + 1} * (y2 - y1 + 1); }

// Tries the last rectangle, then any near one, then a free slot, and finally a forced merge, so no
// change is lost when the list is full. Callers pass ordered, clipped corners, because these reach
// the backend as they are.
void MarkDirty(int x1, int y1, int x2, int y2) {
  if (dirty_count > 0 && Near(dirty[dirty_last], x1, y1, x2, y2)) {
    Grow(dirty[dirty_last], x1, y1, x2, y2);
    return;
  }
  for (int i = 0; i < dirty_count; ++i) {
    if (Near(dirty[i], x1, y1, x2, y2)) {
      Grow(dirty[i], x1, y1, x2, y2);
      dirty_last = i;
      return;
    }
  }
  if (dirty_count < MaxDirtyRects) {
    dirty[dirty_count] = {x1, y1, x2, y2};
    dirty_last = dirty_count++;
    return;
  }
  // All in use: the rectangle that grows least takes it.
  int best = 0;
  int64_t best_growth = INT64_MAX;
  for (int i = 0; i < dirty_count; ++i) {
    const DirtyRect& r = dirty[i];
    // Growth is the area added: stretching (0,0)-(9,9) to reach (19,9) goes from 100 to 200 pixels
    // and costs 100.
    const int64_t growth = Area(std::min(r.x1, x1), std::min(r.y1, y1), std::max(r.x2, x2), std::max(r.y2, y2)) -
                           Area(r.x1, r.y1, r.x2, r.y2);
    if (growth < best_growth) {
      best = i;
      best_growth = growth;
    }
  }
  Grow(dirty[best], x1, y1, x2, y2);
  dirty_last = best;
}

// The pixels one drawing operation wrote, marked changed once when it ends
// (a rectangle per operation, not a mark per pixel).
struct Extent {
  int x1 = ScreenWidth, y1 = ScreenHeight, x2 = -1, y2 = -1;
  void Add(int x, int y) {
    x1 = std::min(x1, x);
    y1 = std::min(y1, y);
    x2 = std::max(x2, x);
    y2 = std::max(y2, y);
  }
  void AddSpan(int xa, int xb, int y) {
    x1 = std::min(x1, xa);
    x2 = std::max(x2, xb);
    y1 = std::min(y1, y);
    y2 = std::max(y2, y);
  }
  void Mark() const {
    if (x1 <= x2) MarkDirty(x1, y1, x2, y2);
  }
};

inline void Plot(Extent& extent, int x, int y, int colour) {
  if (x < 0 || y < 0 || x >= ScreenWidth || y >= ScreenHeight) return;
  screen_pixels[y * ScreenWidth + x] = static_cast<uint8_t>(colour & 15);
  extent.Add(x, y);
}

void HorizontalSpan(Extent& extent, int x1, int x2, int y, int colour) {
  if (y < 0 || y >= ScreenHeight) return;
  if (x1 > x2) std::swap(x1, x2);
  x1 = std::max(x1, 0);
  x2 = std::min(x2, ScreenWidth - 1);
  if (x1 > x2) return;
  std::memset(&screen_pixels[y * ScreenWidth + x1], colour & 15, static_cast<size_t>(x2 - x1 + 1));
  extent.AddSpan(x1, x2, y);
}

// A patterned row (every glyph row is one): bit i of the pattern is pixel
// x1 + i; x1 <= x2.
void PatternedSpan(Extent& extent, int x1, int x2, int y, int colour) {
  if (y < 0 || y >= ScreenHeight) return;
  uint8_t* row = &screen_pixels[y * ScreenWidth];
  const auto value = static_cast<uint8_t>(colour);
  const int first = std::max(x1, 0), last = std::min(x2, ScreenWidth - 1);
  int drawn_first = ScreenWidth, drawn_last = -1;
  for (int x = first; x <= last; ++x) {
    if (!((line_pattern >> ((x - x1) & 15)) & 1)) continue;
    row[x] = value;
    drawn_first = std::min(drawn_first, x);
    drawn_last = x;
  }
  if (drawn_last >= 0) extent.AddSpan(drawn_first, drawn_last, y);
}

// A solid column, top to bottom (y1 <= y2).
void VerticalSpan(Extent& extent, int x, int y1, int y2, int colour) {
  if (x < 0 || x >= ScreenWidth) return;
  const int first = std::max(y1, 0), last = std::min(y2, ScreenHeight - 1);
  if (first > last) return;
  for (int y = first; y <= last; ++y) screen_pixels[y * ScreenWidth + x] = static_cast<uint8_t>(colour);
  extent.Add(x, first);
  extent.Add(x, last);
}

// Bresenham's line from (x1, y1) to (x2, y2), bit i of the pattern for its
// pixel i unless the line is solid.
void SlopedLine(Extent& extent, int x1, int y1, int x2, int y2, int colour) {
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  int x = x1, y = y1;
  for (unsigned i = 0;; ++i) {
    if (solid_line || (line_pattern >> (i & 15)) & 1) Plot(extent, x, y, colour);
    if (x == x2 && y == y2) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

// A line in the drawing colour and line style, from its left (or top) end.
void DrawLine(Extent& extent, int x1, int y1, int x2, int y2) {
  if (x1 > x2 || (x1 == x2 && y1 > y2)) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  if (y1 == y2) {
    if (solid_line) {
      HorizontalSpan(extent, x1, x2, y1, draw_colour);
    } else {
      PatternedSpan(extent, x1, x2, y1, draw_colour);
    }
  } else if (x1 == x2 && solid_line) {
    VerticalSpan(extent, x1, y1, y2, draw_colour);
  } else {
    SlopedLine(extent, x1, y1, x2, y2, draw_colour);
  }
}

// Angle of (dx, dy) in whole degrees counter-clockwise from 3 o'clock, 0..359
// (screen y grows downwards).
double AngleOf(int dx, int dy) {
  // dy is negated because the screen's y grows downwards: (0, -5) is straight up and gives 90.
  // atan2 returns negative angles for the lower half, which the next line moves up to 180..360.
  double a = std::atan2(static_cast<double>(-dy), static_cast<double>(dx)) * 180.0 / M_PI;
  if (a < 0) a += 360.0;
  return a;
}

bool AngleInRange(double a, int start_deg, int end_deg) {
  int s = start_deg % 360;
  if (s < 0) s += 360;
  int e = end_deg % 360;
  if (e < 0) e += 360;
  // A full turn must be caught separately: 0 and 360 both reduce to 0 and would otherwise leave
  // only a sliver.
  if (end_deg - start_deg >= 360) return true;
  if (s <= e) return a >= s - 0.5 && a <= e + 0.5;
  // The sector passes through 0: with 350..20, angle 355 passes the first test and 10 the second.
  return a >= s - 0.5 || a <= e + 0.5;
}

// The points of a midpoint circle, in any order.
template <typename F>
void ForCirclePoints(int radius, F f) {
  // Walks one eighth of the circle from (radius, 0) and mirrors each point into the other seven.
  // Points on the axes and diagonals come more than once, so the callback must tolerate repeats.
  // Radius 3 visits (3,0), (3,1) and (2,2).
  int x = radius, y = 0, err = 1 - radius;
  while (x >= y) {
    f(x, y);
    f(y, x);
    f(-y, x);
    f(-x, y);
    f(-x, -y);
    f(-y, -x);
    f(y, -x);
    f(x, -y);
    ++y;
    if (err < 0) {
      err += 2 * y + 1;
    } else {
      --x;
      err += 2 * (y - x) + 1;
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------

void ResetScreenState() {
  std::memset(screen_pixels, 0, sizeof screen_pixels);
  draw_colour = 15;
  fill_colour = 15;
  solid_line = true;
  line_pattern = 0xFFFF;
  // The memset bypasses the drawing functions, so the whole screen has to be marked by hand.
  MarkDirty(0, 0, ScreenWidth - 1, ScreenHeight - 1);
  ForgetAllClicks();
}

int TakeDirtyRects(DirtyRect (&rects)[MaxDirtyRects]) {
  // Rectangles that grew into each other's neighbourhood become one.
  for (bool merged = true; merged;) {
    merged = false;
    for (int i = 0; i < dirty_count && !merged; ++i) {
      for (int j = i + 1; j < dirty_count; ++j) {
        const DirtyRect& b = dirty[j];
        if (!Near(dirty[i], b.x1, b.y1, b.x2, b.y2)) continue;
        Grow(dirty[i], b.x1, b.y1, b.x2, b.y2);
        // The last entry fills the gap. b refers to this slot, so it must be used up before the
        // overwrite.
        dirty[j] = dirty[--dirty_count];
        merged = true;
        break;
      }
    }
  }
  const int count = dirty_count;
  for (int i = 0; i < count; ++i) rects[i] = dirty[i];
  dirty_count = 0;
  dirty_last = 0;
  return count;
}

int MaxX() { return ScreenWidth - 1; }
int MaxY() { return ScreenHeight - 1; }

void SetDrawColour(int colour) { draw_colour = colour & 15; }
int GetDrawColour() { return draw_colour; }
void SetFillColour(int colour) { fill_colour = colour & 15; }
void SetSolidLine() {
  solid_line = true;
  line_pattern = 0xFFFF;
}
void SetLinePattern(uint16_t pattern) {
  solid_line = false;
  line_pattern = pattern;
}

const uint8_t* ScreenPixels() { return screen_pixels; }

void Bar(int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  Extent extent;
  for (int y = std::max(y1, 0); y <= std::min(y2, ScreenHeight - 1); ++y)
    HorizontalSpan(extent, x1, x2, y, fill_colour);
  extent.Mark();
  ForgetClicks(x1, y1, x2, y2);  // whatever was clickable there is gone
}

void Rectangle(int x1, int y1, int x2, int y2) {
  Extent extent;
  DrawLine(extent, x1, y1, x2, y1);
  DrawLine(extent, x2, y1, x2, y2);
  DrawLine(extent, x2, y2, x1, y2);
  DrawLine(extent, x1, y2, x1, y1);
  extent.Mark();
}

void Line(int x1, int y1, int x2, int y2) {
  Extent extent;
  DrawLine(extent, x1, y1, x2, y2);
  extent.Mark();
}

void PutPixel(int x, int y, int colour) {
  Extent extent;
  Plot(extent, x, y, colour);
  extent.Mark();
}

int GetPixel(int x, int y) {
  // Outside the screen reads as black, which lets GetImage save areas that hang over the edge.
  if (x < 0 || y < 0 || x >= ScreenWidth || y >= ScreenHeight) return 0;
  return screen_pixels[y * ScreenWidth + x];
}

void FillPolygon(const Point* points, int count) {
  if (count < 2) return;
  // The edges that are not horizontal, each covering the rows [top, bottom).
  struct Edge {
    int top_x, top_y, bottom_x, bottom_y;
  };
  constexpr int SmallCount = 16;  // the panels' bevels have four corners
  Edge small_edges[SmallCount];
  double small_xs[SmallCount];
  std::vector<Edge> big_edges;
  std::vector<double> big_xs;
  Edge* edges = small_edges;
  double* xs = small_xs;
  if (count > SmallCount) {
    big_edges.resize(static_cast<size_t>(count));
    big_xs.resize(static_cast<size_t>(count));
    edges = big_edges.data();
    xs = big_xs.data();
  }
  int edge_count = 0;
  int min_y = points[0].y, max_y = points[0].y;
  for (int i = 0; i < count; ++i) {
    const Point a = points[i], b = points[(i + 1) % count];
    min_y = std::min(min_y, a.y);
    max_y = std::max(max_y, a.y);
    if (a.y == b.y) continue;
    const Point top = a.y < b.y ? a : b, bottom = a.y < b.y ? b : a;
    edges[edge_count++] = {top.x, top.y, bottom.x, bottom.y};
  }
  Extent extent;
  for (int y = std::max(min_y, 0); y <= std::min(max_y, ScreenHeight - 1); ++y) {
    int n = 0;
    for (int i = 0; i < edge_count; ++i) {
      const Edge& e = edges[i];
      if (y < e.top_y || y >= e.bottom_y) continue;
      const double x = e.top_x + static_cast<double>(y - e.top_y) * (e.bottom_x - e.top_x) / (e.bottom_y - e.top_y);
      int k = n++;
      for (; k > 0 && xs[k - 1] > x; --k) xs[k] = xs[k - 1];  // kept in order as they come
      xs[k] = x;
    }
    for (int i = 0; i + 1 < n; i += 2) {
      HorizontalSpan(extent, static_cast<int>(std::ceil(xs[i] - 1e-9)), static_cast<int>(std::floor(xs[i + 1] + 1e-9)),
                     y, fill_colour);
    }
  }
  for (int i = 0; i < count; ++i) {
    const Point a = points[i], b = points[(i + 1) % count];
    DrawLine(extent, a.x, a.y, b.x, b.y);
  }
  extent.Mark();
}

void PieSlice(int cx, int cy, int start_deg, int end_deg, int radius) {
  if (radius < 0) return;
  // The inside: every pixel within the circle's own outline whose angle lies
  // in the sector.
  std::vector<int> left(2 * radius + 1, 1 << 20), right(2 * radius + 1, -(1 << 20));
  Extent extent;
  ForCirclePoints(radius, [&](int dx, int dy) {
    left[dy + radius] = std::min(left[dy + radius], dx);
    right[dy + radius] = std::max(right[dy + radius], dx);
  });
  for (int dy = -radius; dy <= radius; ++dy) {
    for (int dx = left[dy + radius]; dx <= right[dy + radius]; ++dx) {
      if ((dx == 0 && dy == 0) || AngleInRange(AngleOf(dx, dy), start_deg, end_deg))
        Plot(extent, cx + dx, cy + dy, fill_colour);
    }
  }
  extent.Mark();
  Arc(cx, cy, start_deg, end_deg, radius);
  const double s = start_deg * M_PI / 180.0, e = end_deg * M_PI / 180.0;
  Line(cx, cy, cx + static_cast<int>(std::lround(radius * std::cos(s))),
       cy - static_cast<int>(std::lround(radius * std::sin(s))));
  Line(cx, cy, cx + static_cast<int>(std::lround(radius * std::cos(e))),
       cy - static_cast<int>(std::lround(radius * std::sin(e))));
}

void Arc(int cx, int cy, int start_deg, int end_deg, int radius) {
  if (radius < 0) return;
  Extent extent;
  ForCirclePoints(radius, [&](int dx, int dy) {
    if (AngleInRange(AngleOf(dx, dy), start_deg, end_deg)) Plot(extent, cx + dx, cy + dy, draw_colour);
  });
  extent.Mark();
}

// ---------------------------------------------------------------------------

uint32_t ImageSize(int x1, int y1, int x2, int y2) {
  const int w = std::abs(x2 - x1) + 1, h = std::abs(y2 - y1) + 1;
  return static_cast<uint32_t>(4 + w * h);
}

void GetImage(int x1, int y1, int x2, int y2, SavedImage& image) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  image.width = x2 - x1 + 1;
  image.height = y2 - y1 + 1;
  image.pixels.assign(static_cast<size_t>(image.width) * image.height, 0);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      image.pixels[static_cast<size_t>(y) * image.width + x] = static_cast<uint8_t>(GetPixel(x1 + x, y1 + y));
}

void PutImage(int x, int y, const SavedImage& image) {
  Extent extent;
  for (int j = 0; j < image.height; ++j)
    for (int i = 0; i < image.width; ++i)
      Plot(extent, x + i, y + j, image.pixels[static_cast<size_t>(j) * image.width + i]);
  extent.Mark();
  // An area put back takes no clicks of what stood over it; what the saved
  // image itself showed registers again when it is drawn again.
  if (image.width > 0 && image.height > 0) ForgetClicks(x, y, x + image.width - 1, y + image.height - 1);
}

void FreeImage(SavedImage& image) {
  image.width = 0;
  image.height = 0;
  // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
  // With the sizes at zero, a later PutImage draws nothing.
  std::vector<uint8_t>().swap(image.pixels);
}

}  // namespace plat
