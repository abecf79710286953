// The markup text renderer: two 8x20 bitmap fonts (FontTables, generated in
// font_tables.cpp), control bytes for font, colour and double width, and Thai
// marks stacked over the character before them.
#include "screen/markup.h"

#include "platform/platform.h"
#include "screen/services.h"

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

// The colour of "\x03 d" (and "\x03 d \x03", 9 more); -1 when it is no
// colour (a byte other than a digit, or 16 and up).
int ColourOfCode(uint8_t digit, bool plus_nine) {
  const int colour = int(digit) - '0' + (plus_nine ? 9 : 0);
  return colour >= 0 && colour <= 15 ? colour : -1;
}

// Draws a markup text with the advance `step` (8 or 9; 8 more in double
// width, read whenever it is used).
void DrawMarkupWithStep(int x, int y, const std::string& text, bool cell_mode, int step) {
  // The copy with its closing space: a control sequence at the end is then
  // always followed by a byte.
  std::string copy = text.substr(0, 255);
  if (copy.size() < 255) copy += ' ';
  const size_t n = copy.size();
  if (cell_mode) {
    x = (x - 1) * 9;
    y = (y - 1) * 22;
  }
  auto byte = [&](size_t i) { return uint8_t(copy[i]); };

  size_t i = 0;
  while (i < n) {
    // Control sequences, in their fixed order, until a character comes.
    while (i < n && byte(i) < 0x20) {
      if (byte(i) == 0x01 || byte(i) == 0x02) {
        CurrentFont = byte(i) == 0x02 ? 1 : 0;
        ++i;
      }
      if (i < n && byte(i) == 0x05) {
        DoubleWidth = !DoubleWidth;
        ++i;
      }
      if (i < n && byte(i) == 0x03) {
        // The digit is taken whatever it is; a code that names no colour
        // leaves the colour as it was.
        if (++i >= n) break;
        const uint8_t digit = byte(i++);
        const bool plus_nine = i < n && byte(i) == 0x03;
        if (plus_nine) ++i;
        const int colour = ColourOfCode(digit, plus_nine);
        if (colour >= 0) SetColour(colour);
        continue;
      }
      // Any other byte below 0x20 means nothing here and is passed over.
      if (i < n && byte(i) < 0x20 && byte(i) != 0x01 && byte(i) != 0x02 && byte(i) != 0x05 && byte(i) != 0x03) ++i;
    }
    if (i >= n) break;

    const uint8_t c = byte(i);
    const int advance = step + (DoubleWidth ? 8 : 0);
    int back = 0, down = 0;
    if (InMarkSet(c)) back = advance;
    if (InToneSet(c) && i > 0 && InToneBaseSet(byte(i - 1))) down = 3;
    if (InLowerVowelSet(c) && CurrentFont == 1) back += DoubleWidth ? 2 : 1;
    DrawGlyph(x - back, y + down, c);
    if (!InMarkSet(c)) x += advance;
    ++i;
  }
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

bool InMarkSet(uint8_t c) { return c == 0xD1 || (c >= 0xD4 && c <= 0xDB) || (c >= 0xE7 && c <= 0xEE); }

bool InToneSet(uint8_t c) { return c >= 0xE8 && c <= 0xED; }

bool InToneBaseSet(uint8_t c) { return c >= 0x20 && c <= 0xCE; }

bool InLowerVowelSet(uint8_t c) { return c == 0xD8 || c == 0xD9; }
