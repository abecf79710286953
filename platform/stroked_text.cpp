// The stroked title font: Hershey simplex Roman strokes drawn as lines in the
// drawing colour, scaled by magnification / 8 pixels per font unit (capitals
// about 24 pixels high at 9, 18 at 7).
#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace plat {

// The generated table (platform/stroked_font_table.cpp) for 0x20..0x7E.
struct StrokedGlyph {
  int8_t left;
  int8_t right;
  uint16_t first;
  uint16_t count;
};
extern const StrokedGlyph StrokedGlyphs[95];
extern const int8_t StrokedPoints[];

namespace {

constexpr int FirstChar = 0x20;
constexpr int LastChar = 0x7E;
constexpr int8_t PenUp = -128;
// The font unit at the text's top edge: the tallest glyphs (brackets) reach
// it, capitals start 4 units lower.
constexpr int TopUnit = -16;
constexpr int UnitsPerStep = 8;

int magnification = 1;

// Font units to pixels at the current magnification, rounded to nearest.
int Scale(int units) {
  const int scaled = 2 * units * magnification + UnitsPerStep;
  const int divisor = 2 * UnitsPerStep;
  return scaled >= 0 ? scaled / divisor : -((-scaled + divisor - 1) / divisor);
}

const StrokedGlyph* GlyphOf(char c) {
  const int code = static_cast<unsigned char>(c);
  if (code < FirstChar || code > LastChar) return nullptr;
  return &StrokedGlyphs[code - FirstChar];
}

}  // namespace

void SetStrokedTextSize(int new_magnification) {
  magnification = new_magnification < 1 ? 1 : new_magnification > 10 ? 10 : new_magnification;
}

void DrawStrokedText(int x, int y, const std::string& text) {
  int pen = 0;  // font units from the text's left edge to the glyph's left bound
  for (char c : text) {
    const StrokedGlyph* glyph = GlyphOf(c);
    if (glyph == nullptr) continue;
    bool have_last = false;
    int last_x = 0, last_y = 0;
    for (int i = 0; i < glyph->count; ++i) {
      const int8_t gx = StrokedPoints[2 * (glyph->first + i)];
      const int8_t gy = StrokedPoints[2 * (glyph->first + i) + 1];
      if (gx == PenUp) {
        have_last = false;
        continue;
      }
      const int px = x + Scale(pen + gx - glyph->left);
      const int py = y + Scale(gy - TopUnit);
      if (have_last) Line(last_x, last_y, px, py);
      last_x = px;
      last_y = py;
      have_last = true;
    }
    pen += glyph->right - glyph->left;
  }
}

int StrokedTextWidth(const std::string& text) {
  int units = 0;
  for (char c : text) {
    if (const StrokedGlyph* glyph = GlyphOf(c)) units += glyph->right - glyph->left;
  }
  return Scale(units);
}

}  // namespace plat
