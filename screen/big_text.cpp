// Lesson headings in the big 18x24 Thai fonts of Font1.Big and Font2.Big,
// drawn pixel by pixel with the marks stacked at fixed offsets.
#include "screen/big_text.h"

#include "platform/platform.h"
#include "screen/services.h"

namespace {

// Both fonts, Font1.Big first; 224 glyphs of 54 bytes each (byte values
// 32..255), 18 columns of 3 bytes, bit 7 the top row of each 8-row band.
uint8_t BigFontBlock[2 * BigFontFileSize];

bool IsBigMark(uint8_t c) { return c == 0xD1 || (c >= 0xD4 && c <= 0xDB) || (c >= 0xE7 && c <= 0xEE); }
bool IsRaisedMark(uint8_t c) { return c >= 0xE7 && c <= 0xED; }
bool IsBigToneBase(uint8_t c) { return (c >= 0x20 && c <= 0xCE) || c == 0xD8 || c == 0xD9; }
bool IsBigUpperVowel(uint8_t c) { return c == 0xD1 || (c >= 0xD4 && c <= 0xD7) || c == 0xDA || c == 0xDB; }
bool IsBigLowerVowel(uint8_t c) { return c == 0xD8 || c == 0xD9; }

}  // namespace

void LoadBigFonts() {
  plat::ReadFileBytes("Font1.Big", BigFontBlock, BigFontFileSize);
  plat::ReadFileBytes("Font2.Big", BigFontBlock + BigFontFileSize, BigFontFileSize);
  CurrentBigFont = 1;
}

void DrawBigGlyph(int x, int y, uint8_t c) {
  if (c < 32) return;  // the fonts begin at the space
  const int font = CurrentBigFont == 2 ? 1 : 0;
  const uint8_t* glyph = BigFontBlock + font * BigFontFileSize + (c - 32) * 54;
  const int colour = plat::GetDrawColour();
  for (int k = 0; k < 18; ++k)
    for (int band = 0; band < 3; ++band) {
      const uint8_t b = glyph[k * 3 + band];
      if (b == 0) continue;
      for (int r = 0; r < 8; ++r)
        if (b & (0x80 >> r)) plat::PutPixel(x + k, y + 8 * band + r, colour);
    }
}

void DrawBigText(int x, int y, const std::string& text) {
  std::string copy = text.substr(0, 255);
  if (!copy.empty() && uint8_t(copy[0]) == 0x11) {
    copy.erase(0, 1);
  } else {
    x = (x - 1) * 18;
    y = (y - 1) * 36 + 10;
  }
  if (copy.size() < 255) copy += ' ';
  const size_t n = copy.size();
  auto byte = [&](size_t i) { return uint8_t(copy[i]); };

  size_t i = 0;
  while (i < n) {
    // Control bytes: font, colour, and the bytes that mean nothing here
    // (the 8x20 renderer's font and width bytes among them, and 0x00).
    while (i < n && byte(i) < 0x20) {
      const uint8_t b = byte(i);
      if (b == 0x1C || b == 0x1D) {
        CurrentBigFont = uint8_t(b - 27);
        ++i;
      } else if (b == 0x03) {
        if (++i >= n) break;
        // As in the 8x20 texts: the digit is always taken, and a code that
        // names no colour leaves the colour as it was.
        int colour = int(byte(i++)) - '0';
        if (i < n && byte(i) == 0x03) {
          colour += 9;
          ++i;
        }
        if (colour >= 0 && colour <= 15) SetColour(colour);
      } else {
        ++i;
      }
    }
    if (i >= n) break;

    uint8_t c = byte(i);
    int xs = 0, ys = 0;
    if (c == 0xD3) {
      // SARA AM: its circle rises over the consonant just passed, and the
      // rest is SARA AA, an ordinary character.
      DrawBigGlyph(x - 14, y - 20, 0xD3);
      copy[i] = char(0xD2);
      c = 0xD2;
    }
    if (IsBigMark(c)) xs = 16;
    if (IsRaisedMark(c)) {
      ys = -28;
      if (i > 0 && IsBigToneBase(byte(i - 1))) ys = -20;
      if (i + 1 < n && byte(i + 1) == 0xD3) ys = -28;
    }
    if (IsBigUpperVowel(c)) {
      ys = -20;
      if (CurrentBigFont == 2) xs -= 2;
    }
    if (c >= 0xE7 && c <= 0xEE && CurrentBigFont == 2) xs -= 4;
    if (IsBigLowerVowel(c)) ys = 20;
    DrawBigGlyph(x - xs, y + ys, c);
    if (!IsBigMark(c)) x += 16;
    ++i;
  }
}
