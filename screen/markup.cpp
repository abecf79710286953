// The markup text renderer: two 8x20 bitmap fonts (FontTables, generated in
// font_tables.cpp), control bytes for font, colour and double width, and Thai
// marks stacked over the character before them.
#include "screen/markup.h"

#include "platform/platform.h"
#include "screen/markup_text.h"
#include "screen/services.h"
#include "screen/thai_chars.h"

namespace {

// Every glyph row as the line pattern that draws it (pattern bit 0 is the
// first pixel): [font][double width][glyph][row]. Built once by
// PrepareFonts from FontTables, which stays as it is stored, so preparing
// twice does no harm.
uint16_t GlyphPatterns[2][2][256][20];

uint16_t ReversedByte(uint8_t b) {
  uint16_t r = 0;
  for (int k = 0; k < 8; ++k)
    if (b & (0x80 >> k)) r |= uint16_t(1u << k);
  return r;
}

// Each bit j of the reversed byte becomes bits 2j and 2j + 1.
uint16_t DoubledPattern(uint16_t reversed) {
  uint16_t p = 0;
  for (int j = 0; j < 8; ++j)
    if (reversed & (1u << j)) p |= uint16_t(3u << (2 * j));
  return p;
}

// Draws a markup text with the advance `step` (8 or 9; 8 more in double
// width, read whenever it is used).
void DrawMarkupWithStep(int x, int y, const std::string& text, bool cell_mode, int step) {
  std::string bytes = MarkupBytes(text);
  if (cell_mode) {
    x = (x - 1) * 9;
    y = (y - 1) * 22;
  }
  auto code = [](uint8_t b) {
    if (b == 0x01 || b == 0x02) CurrentFont = b == 0x02 ? 1 : 0;
    if (b == 0x05) DoubleWidth = !DoubleWidth;
  };
  auto character = [&](size_t i) {
    const auto c = static_cast<uint8_t>(bytes[i]);
    const int advance = step + (DoubleWidth ? 8 : 0);
    int back = 0, down = 0;
    if (IsStackedMark(c)) back = advance;
    // A top sign right after a consonant sits 3 pixels lower.
    if (IsTopSign(c) && i > 0 && IsToneBase(static_cast<uint8_t>(bytes[i - 1]))) down = 3;
    if (IsLowerVowel(c) && CurrentFont == 1) back += DoubleWidth ? 2 : 1;
    DrawGlyph(x - back, y + down, c);
    if (!IsStackedMark(c)) x += advance;
  };
  WalkMarkup(bytes, code, character);
  plat::SetSolidLine();
}

}  // namespace

void PrepareFonts() {
  for (int font = 0; font < 2; ++font)
    for (int c = 0; c < 256; ++c)
      for (int r = 0; r < 20; ++r) {
        const uint16_t reversed = ReversedByte(FontTables[font * 5120 + c * 20 + r]);
        GlyphPatterns[font][0][c][r] = reversed;
        GlyphPatterns[font][1][c][r] = DoubledPattern(reversed);
      }
  CurrentFont = 0;
  DoubleWidth = false;
}

void DrawMarkup(int x, int y, const std::string& text, bool cell_mode) { DrawMarkupWithStep(x, y, text, cell_mode, 8); }

void DrawMarkupGrid(int x, int y, const std::string& text, bool cell_mode) {
  DrawMarkupWithStep(x, y, text, cell_mode, 9);
}

// A row is a 16-pixel patterned line from x to x + 15; rows without ink
// cost nothing.
void DrawGlyph(int x, int y, uint8_t c) {
  const uint16_t(&rows)[20] = GlyphPatterns[CurrentFont & 1][DoubleWidth ? 1 : 0][c];
  for (int r = 0; r < 20; ++r) {
    if (rows[r] == 0) continue;
    plat::SetLinePattern(rows[r]);
    plat::Line(x, y + r, x + 15, y + r);
  }
}
