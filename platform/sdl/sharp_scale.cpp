// Sharp scaling of the screen into a 32-bit target, one rectangle at a time.
#include "platform/sdl/sharp_scale.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__) && !defined(_WIN32)
#include <immintrin.h>
#endif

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

#if defined(__x86_64__) && defined(__GNUC__) && !defined(_WIN32)
// The same eight pixels at once, on processors with AVX2 (asked once);
// gives how many pixels it mixed. (Not on Windows, whose stack does not keep
// the 32-byte alignment that spilled AVX registers need with GCC.)
#define KLTT_MIX_AVX2 1
__attribute__((target("avx2"))) int MixRowsAvx2(const uint32_t* a, const uint32_t* b, uint32_t weight, uint32_t* out,
                                                int count) {
  // x + (y - x) * weight / 256 rounded is Mix's sum exactly (x * 256 has
  // nothing to round); the rounded product is one mulhrs of (y - x) and
  // weight * 128, which fits a 16-bit lane below weight 256 (mixed pixels
  // never reach it: their share of the next pixel is under one).
  if (weight >= 256) return 0;
  const __m256i zero = _mm256_setzero_si256();
  const __m256i share = _mm256_set1_epi16(static_cast<int16_t>(weight << 7));
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
    // Unpacking and packing both work within each 16-byte half, so the
    // pixels keep their order.
    const __m256i x_low = _mm256_unpacklo_epi8(x, zero), x_high = _mm256_unpackhi_epi8(x, zero);
    const __m256i y_low = _mm256_unpacklo_epi8(y, zero), y_high = _mm256_unpackhi_epi8(y, zero);
    const __m256i low = _mm256_add_epi16(x_low, _mm256_mulhrs_epi16(_mm256_sub_epi16(y_low, x_low), share));
    const __m256i high = _mm256_add_epi16(x_high, _mm256_mulhrs_epi16(_mm256_sub_epi16(y_high, x_high), share));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(low, high));
  }
  return i;
}
#endif

// Two rows mixed pixel by pixel as Mix does; each channel's sum
// (at most 255 * 256 + 128) fits a 16-bit lane, so four pixels go at once.
void MixRows(const uint32_t* a, const uint32_t* b, uint32_t weight, uint32_t* out, int count) {
  int i = 0;
#if defined(KLTT_MIX_AVX2)
  static const bool has_avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
  if (has_avx2) i = MixRowsAvx2(a, b, weight, out, count);
#endif
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i keep = _mm_set1_epi16(static_cast<int16_t>(256 - weight));
  const __m128i share = _mm_set1_epi16(static_cast<int16_t>(weight));
  const __m128i half = _mm_set1_epi16(128);
  auto mixed = [&](__m128i x, __m128i y) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(x, keep), _mm_mullo_epi16(y, share)), half), 8);
  };
  for (; i + 4 <= count; i += 4) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    const __m128i low = mixed(_mm_unpacklo_epi8(x, zero), _mm_unpacklo_epi8(y, zero));
    const __m128i high = mixed(_mm_unpackhi_epi8(x, zero), _mm_unpackhi_epi8(y, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(low, high));
  }
#endif
  for (; i < count; ++i) out[i] = Mix(a[i], b[i], weight);
}

// The picture cut into runs along one axis: a run of whole pixels all taken
// from one source pixel, or one pixel that straddles the edge between two
// and mixes them.
struct Run {
  int start;   // the first picture pixel
  int length;  // pixels (1 when mixed)
  Sample sample;
};

// The runs of a picture `size` pixels long over `source` pixels, and for
// each picture pixel the run that holds it.
struct Axis {
  int size = 0;
  int run_count = 0;
  Run runs[MaxTargetW];
  int run_of[MaxTargetW];
};

void LayOutAxis(Axis& axis, int size, int source) {
  if (axis.size == size) return;
  axis.size = size;
  axis.run_count = 0;
  const int limit = std::min(size, MaxTargetW);
  for (int o = 0; o < limit; ++o) {
    const Sample s = SampleAt(o, size, source);
    Run* last = axis.run_count > 0 ? &axis.runs[axis.run_count - 1] : nullptr;
    if (last != nullptr && s.weight == 0 && last->sample.weight == 0 && last->sample.from == s.from) {
      ++last->length;
    } else {
      axis.runs[axis.run_count++] = {o, 1, s};
    }
    axis.run_of[o] = axis.run_count - 1;
  }
}

// The row runs of the current layout, the colours of every mix the
// columns need (by weight, [a * 16 + b]), and two horizontally scaled
// source rows of the rectangle being scaled (one caller at a time).
Axis picture_rows;
uint32_t mixes[257][256];
bool mix_ready[257];
uint32_t mix_colours[16];
// Room past a row's end for the four-pixel stores of ScaleRow.
constexpr int RowSlack = 8;
uint32_t rows[2][MaxTargetW + RowSlack];

// Set when the colours or the columns change; see MakePatterns.
bool patterns_ready = false;

// The mixes of these colours, made afresh when they change.
void UseMixColours(const uint32_t colours[16]) {
  if (std::equal(colours, colours + 16, mix_colours)) return;
  std::copy(colours, colours + 16, mix_colours);
  std::fill(std::begin(mix_ready), std::end(mix_ready), false);
  patterns_ready = false;
}

// The mixes at `weight`, ready in mixes[weight].
const uint32_t* MixesAt(int weight) {
  uint32_t* table = mixes[weight];
  if (!mix_ready[weight]) {
    for (int a = 0; a < 16; ++a)
      for (int b = 0; b < 16; ++b)
        table[a * 16 + b] = Mix(mix_colours[a], mix_colours[b], static_cast<uint32_t>(weight));
    mix_ready[weight] = true;
  }
  return table;
}

// Every picture column's source pixel, and what each source pixel becomes
// across the picture: from its first column (`start`) on, `whole` columns of
// its own colour, then, when `weight` is not 0, one column that mixes it
// with the next pixel by `weight`.
int16_t column_from[MaxTargetW];
struct SourceSpan {
  int32_t start;    // span_start again, beside what the loops read with it
  int32_t pattern;  // where its kind's patterns begin in `patterns`
  int32_t whole;
  int32_t weight;
};
SourceSpan source_spans[SourceW];
int16_t span_start[SourceW];
int widest_whole = 0;  // the most whole columns of any source pixel
int column_sources_size = 0;
// The weights the columns use, each once.
int column_weights[257];
int column_weight_count = 0;

// What a source pixel becomes depends only on its kind (its whole columns
// and its mixed column's weight) and on its pair of colours (see pairs):
// for every kind in use and every pair, a pattern of pattern_width pixels
// that begins with the pixel's whole columns and its mixed column. Each
// source pixel is then one copy of a fixed size; what the pattern holds
// past the pixel's own columns is written over by the next pixel's copy.
// Four pixels when every source pixel fits them, else eight; none (0) when
// some source pixel is wider or there are more kinds than fit. Room for
// 257 kinds of four pixels (a window of any width needs no more) or 128 of
// eight; a whole factor has one kind, 1.6x five, 2.25x four.
constexpr int PatternCells = 257 * 256 * 4;
uint32_t patterns[PatternCells];
int pattern_width = 0;
struct Kind {
  int whole, weight;
};
Kind kinds[PatternCells / (256 * 4)];
int kind_count = 0;
uint32_t kind_pattern[SourceW];  // each source pixel's kind's patterns, as SourceSpan's
uint32_t column_of[SourceW];     // each source pixel's first column, as SourceSpan's

// The kinds of the source pixels, each pixel's place among the patterns,
// and the width of a pattern.
void SortKinds() {
  pattern_width = widest_whole + 1 <= 4 ? 4 : widest_whole + 1 <= 8 ? 8 : 0;
  kind_count = 0;
  for (SourceSpan& span : source_spans) {
    if (pattern_width == 0) return;
    int k = 0;
    while (k < kind_count && (kinds[k].whole != span.whole || kinds[k].weight != span.weight)) ++k;
    if (k == kind_count) {
      if ((kind_count + 1) * 256 * pattern_width > PatternCells) {
        pattern_width = 0;
        return;
      }
      kinds[kind_count++] = {span.whole, span.weight};
    }
    span.pattern = k * 256 * pattern_width;
  }
  for (int sx = 0; sx < SourceW; ++sx) {
    kind_pattern[sx] = static_cast<uint32_t>(source_spans[sx].pattern);
    column_of[sx] = static_cast<uint32_t>(source_spans[sx].start);
  }
}

// The patterns of the current colours and kinds, made when either changed.
void MakePatterns() {
  if (patterns_ready || pattern_width == 0) return;
  patterns_ready = true;
  for (int k = 0; k < kind_count; ++k) {
    for (int pair = 0; pair < 256; ++pair) {
      uint32_t* cells = patterns + (k * 256 + pair) * pattern_width;
      const uint32_t own = mix_colours[pair >> 4];
      std::fill(cells, cells + pattern_width, own);
      if (kinds[k].weight != 0)
        cells[kinds[k].whole] = Mix(own, mix_colours[pair & 15], static_cast<uint32_t>(kinds[k].weight));
    }
  }
}

void LayOutColumns(int size) {
  if (column_sources_size == size) return;
  column_sources_size = size;
  bool used[257] = {};
  column_weight_count = 0;
  const int limit = std::min(size, MaxTargetW);
  for (SourceSpan& span : source_spans) span = {0, 0, 0, 0};
  for (int16_t& start : span_start) start = -1;
  widest_whole = 0;
  for (int o = 0; o < limit; ++o) {
    const Sample s = SampleAt(o, size, SourceW);
    column_from[o] = static_cast<int16_t>(s.from);
    SourceSpan& span = source_spans[s.from];
    if (span_start[s.from] < 0) {
      span_start[s.from] = static_cast<int16_t>(o);
      span.start = o;
    }
    if (s.weight == 0) {
      ++span.whole;
      widest_whole = std::max(widest_whole, span.whole);
    } else {
      span.weight = s.weight;
    }
    if (!used[s.weight]) {
      used[s.weight] = true;
      column_weights[column_weight_count++] = s.weight;
    }
  }
  SortKinds();
  patterns_ready = false;
}

// n pixels of colour c from out on (n at most 4 when UpToFour); may write
// up to four more after them.
template <bool UpToFour>
inline void FillPixels(uint32_t* out, uint32_t c, int n) {
#if defined(__SSE2__)
  const __m128i four = _mm_set1_epi32(static_cast<int>(c));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), four);
  if (!UpToFour)
    for (int k = 4; k < n; k += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), four);
#else
  for (int k = 0; k < n; ++k) out[k] = c;
#endif
}

// Each source pixel of in[first..last] with its right-hand neighbour as
// one byte, pixel * 16 + neighbour (0 for the row's last pixel): the entry
// of the pair in every mix table. Sixteen at a time where the neighbours lie
// in the row.
uint8_t pairs[SourceW];

inline uint8_t PairAt(const uint8_t* in, int sx) {
  return static_cast<uint8_t>((in[sx] & 15) << 4 | (sx + 1 < SourceW ? in[sx + 1] & 15 : 0));
}

#if defined(__SSE2__)
// The pairs of in[sx..sx + 15]; sx + 16 is a pixel of the row.
inline __m128i SixteenPairsAt(const uint8_t* in, int sx) {
  const __m128i low_nibble = _mm_set1_epi8(15);
  const __m128i own = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + sx)), low_nibble);
  const __m128i next = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + sx + 1)), low_nibble);
  // own < 16, so each byte's shift stays in its byte.
  return _mm_or_si128(_mm_slli_epi16(own, 4), next);
}
#endif

void PairPixels(const uint8_t* in, int first, int last) {
  int sx = first;
#if defined(__SSE2__)
  for (; sx + 16 <= std::min(last + 1, SourceW - 1); sx += 16)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pairs + sx), SixteenPairsAt(in, sx));
#endif
  for (; sx <= last; ++sx) pairs[sx] = PairAt(in, sx);
}

// Source pixel by source pixel: its whole columns in one store (or a few),
// then its mixed column from the table of that weight (mixes[0] holds a
// pixel's own colour), written always: no branch per pixel. Where a pixel
// has no mixed column that store is the next pixel's first column, which
// that pixel writes over. Each pixel's place comes from its first column,
// so no pixel waits for the one before it.
template <bool UpToFour>
void ScaleSpans(int from_first, int from_last, uint32_t* buffer) {
  const int origin = span_start[from_first];
  for (int sx = from_first; sx <= from_last; ++sx) {
    const SourceSpan span = source_spans[sx];
    const uint8_t pair = pairs[sx];
    uint32_t* const out = buffer + (span.start - origin);
    FillPixels<UpToFour>(out, mixes[0][pair], span.whole);
    out[span.whole] = mixes[span.weight][pair];
  }
}

// The same from the patterns, Width pixels a copy: first each pixel's
// pattern (its kind's patterns, at its pair), all at once, then the copies,
// each no more than two loads and a store.
uint32_t pattern_of[SourceW];

template <int Width>
void CopyPatterns(const uint8_t* in, int from_first, int from_last, uint32_t* buffer) {
  int sx = from_first;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  constexpr int Shift = Width == 4 ? 2 : 3;
  auto store = [](int at, __m128i pairs_of_four) {
    const __m128i kind = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kind_pattern + at));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pattern_of + at),
                     _mm_add_epi32(kind, _mm_slli_epi32(pairs_of_four, Shift)));
  };
  for (; sx + 16 <= std::min(from_last + 1, SourceW - 1); sx += 16) {
    const __m128i p = SixteenPairsAt(in, sx);
    const __m128i low = _mm_unpacklo_epi8(p, zero), high = _mm_unpackhi_epi8(p, zero);
    store(sx, _mm_unpacklo_epi16(low, zero));
    store(sx + 4, _mm_unpackhi_epi16(low, zero));
    store(sx + 8, _mm_unpacklo_epi16(high, zero));
    store(sx + 12, _mm_unpackhi_epi16(high, zero));
  }
#endif
  for (; sx <= from_last; ++sx) pattern_of[sx] = kind_pattern[sx] + uint32_t{PairAt(in, sx)} * Width;
  uint32_t* const out = buffer - span_start[from_first];
  for (int x = from_first; x <= from_last; ++x)
    std::memcpy(out + column_of[x], patterns + pattern_of[x], Width * sizeof(uint32_t));
}

// Source row `in` scaled across the picture columns first..last, written
// from the start of the source pixel under `first` on into `buffer` (one
// of `rows`); gives where column `first` lies in it.
const uint32_t* ScaleRow(const uint8_t* in, int first, int last, uint32_t* buffer) {
  const int from_first = column_from[first], from_last = column_from[last];
  if (pattern_width == 4) {
    CopyPatterns<4>(in, from_first, from_last, buffer);
  } else if (pattern_width == 8) {
    CopyPatterns<8>(in, from_first, from_last, buffer);
  } else {
    PairPixels(in, from_first, from_last);
    if (widest_whole <= 4)
      ScaleSpans<true>(from_first, from_last, buffer);
    else
      ScaleSpans<false>(from_first, from_last, buffer);
  }
  return buffer + (first - span_start[from_first]);
}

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
  r.y2 = std::min({r.y2, layout.target_h - 1, MaxTargetW - 1});
  if (r.x1 > r.x2 || r.y1 > r.y2) return {0, 0, -1, -1};
  return r;
}

TargetRect ScaleScreenRect(const uint8_t* screen, const uint32_t colours[16], const ScaleLayout& layout, int x1, int y1,
                           int x2, int y2, uint32_t* target, int pitch_pixels) {
  const TargetRect r = ScaledRect(layout, x1, y1, x2, y2);
  if (r.x1 > r.x2) return r;
  if (layout.picture_w == SourceW && layout.picture_h == SourceH) {
    // 1x: each screen pixel is one window pixel, looked up in place.
    for (int ty = r.y1; ty <= r.y2; ++ty) {
      const uint8_t* in = screen + (ty - layout.offset_y) * SourceW + (r.x1 - layout.offset_x);
      uint32_t* out = target + static_cast<int64_t>(ty) * pitch_pixels + r.x1;
      for (int i = 0; i <= r.x2 - r.x1; ++i) out[i] = colours[in[i] & 15];
    }
    return r;
  }
  UseMixColours(colours);
  LayOutColumns(layout.picture_w);
  MakePatterns();
  if (pattern_width == 0) {
    MixesAt(0);  // every column without a mix writes through it too
    for (int k = 0; k < column_weight_count; ++k) MixesAt(column_weights[k]);
  }
  LayOutAxis(picture_rows, layout.picture_h, SourceH);
  const int width = r.x2 - r.x1 + 1;
  const int first = r.x1 - layout.offset_x, last = r.x2 - layout.offset_x;

  // The two source rows scaled last; rows are asked for top to bottom.
  int row_source[2] = {-1, -1};
  const uint32_t* row_start[2] = {rows[0], rows[1]};
  auto scaled_row = [&](int sy) -> const uint32_t* {
    if (row_source[0] == sy) return row_start[0];
    if (row_source[1] == sy) return row_start[1];
    const int slot = row_source[0] < row_source[1] ? 0 : 1;
    row_source[slot] = sy;
    row_start[slot] = ScaleRow(screen + sy * SourceW, first, last, rows[slot]);
    return row_start[slot];
  };

  // Row by row run: a run of whole rows is one scaled source row copied,
  // a straddling row two of them mixed.
  const int py1 = r.y1 - layout.offset_y, py2 = r.y2 - layout.offset_y;
  int py = py1;
  for (int k = picture_rows.run_of[py1]; py <= py2; ++k) {
    const Run& run = picture_rows.runs[k];
    const int end = std::min(run.start + run.length - 1, py2);
    const uint32_t* a = scaled_row(run.sample.from);
    if (run.sample.weight == 0) {
      for (; py <= end; ++py) {
        uint32_t* out = target + static_cast<int64_t>(py + layout.offset_y) * pitch_pixels + r.x1;
        std::memcpy(out, a, static_cast<size_t>(width) * sizeof(uint32_t));
      }
      continue;
    }
    // Fetching from + 1 keeps a: the slot it takes held a row above from.
    const uint32_t* b = scaled_row(run.sample.from + 1);
    uint32_t* out = target + static_cast<int64_t>(py + layout.offset_y) * pitch_pixels + r.x1;
    MixRows(a, b, static_cast<uint32_t>(run.sample.weight), out, width);
    ++py;
  }
  return r;
}

}  // namespace plat
