// Lesson headings in the big 18x24 Thai fonts of Font1.Big and Font2.Big,
// drawn pixel by pixel with the marks stacked at fixed offsets.
#include "screen/big_text.h"

#include "platform/platform.h"
#include "screen/markup_text.h"
#include "screen/services.h"
#include "screen/thai_chars.h"

namespace {

// Both fonts, Font1.Big first; 224 glyphs of 54 bytes each (byte values
// 32..255), 18 columns of 3 bytes, bit 7 the top row of each 8-row band.
uint8_t BigFontBlock[2 * BigFontFileSize];

// The upper signs but YAMAKKAN are raised over their base.
bool IsRaisedMark(uint8_t c) { return IsUpperSign(c) && c != Yamakkan; }
// In the big fonts a sign after a lower vowel sits as low as after a consonant.
bool IsBigToneBase(uint8_t c) { return IsToneBase(c) || IsLowerVowel(c); }
// PHINTHU and the private character are placed with the upper vowels.
bool IsBigUpperVowel(uint8_t c) { return IsUpperVowel(c) || c == Phinthu || c == MaiHanAkatMaiTho; }

// Draws the character at bytes[i] at (x, y) and moves x past a base
// character; a mark takes its place from the bytes around it.
void DrawBigCharacter(std::string& bytes, size_t i, int& x, int y) {
  auto c = static_cast<uint8_t>(bytes[i]);
  int xs = 0, ys = 0;
  if (c == SaraAm) {
    // Its circle rises over the consonant just passed, and the rest is
    // SARA AA, an ordinary character.
    DrawBigGlyph(x - 14, y - 20, SaraAm);
    bytes[i] = static_cast<char>(SaraAa);
    c = SaraAa;
  }
  if (IsStackedMark(c)) xs = 16;
  if (IsRaisedMark(c)) {
    ys = -28;
    if (i > 0 && IsBigToneBase(static_cast<uint8_t>(bytes[i - 1]))) ys = -20;
    if (i + 1 < bytes.size() && static_cast<uint8_t>(bytes[i + 1]) == SaraAm) ys = -28;
  }
  if (IsBigUpperVowel(c)) {
    ys = -20;
    if (CurrentBigFont == 2) xs -= 2;
  }
  if (IsUpperSign(c) && CurrentBigFont == 2) xs -= 4;
  if (IsLowerVowel(c)) ys = 20;
  DrawBigGlyph(x - xs, y + ys, c);
  if (!IsStackedMark(c)) x += 16;
}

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
  std::string bytes;
  if (!text.empty() && static_cast<uint8_t>(text[0]) == 0x11) {
    bytes = MarkupBytes(text.substr(1, 254));
  } else {
    bytes = MarkupBytes(text);
    x = (x - 1) * 18;
    y = (y - 1) * 36 + 10;
  }
  // Of the codes only the font bytes count here; the 8x20 renderer's font
  // and width bytes, and 0x00, mean nothing.
  auto code = [](uint8_t b) {
    if (b == 0x1C || b == 0x1D) CurrentBigFont = static_cast<uint8_t>(b - 27);
  };
  WalkMarkup(bytes, code, [&](size_t i) { DrawBigCharacter(bytes, i, x, y); });
}
