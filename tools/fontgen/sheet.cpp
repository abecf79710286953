// kltt-glyphsheet: pictures of the tutor's four fonts for docs/.
//
//   kltt-glyphsheet DATADIR OUTDIR
//
// reads Font1.Big and Font2.Big from DATADIR and writes glyphs-normal.png,
// glyphs-bold.png, glyphs-big.png and thai-sample.png into OUTDIR.
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "screen/big_text.h"
#include "screen/keys_colours.h"
#include "screen/markup.h"
#include "screen/services.h"
#include "screen/tis620.h"

namespace {

void Clear() {
  plat::SetFillColour(0);
  plat::Bar(0, 0, 639, 479);
}

std::string Hex(int v) {
  const char* digits = "0123456789ABCDEF";
  return std::string(1, digits[v & 15]);
}

// The 256 glyphs of one 8x20 font, each on its blue box.
void DrawSheet8(uint8_t font, const std::string& title) {
  Clear();
  CurrentFont = 0;
  DoubleWidth = false;
  SetColour(White);
  DrawMarkup(8, 8, title, false);
  for (int k = 0; k < 16; ++k) {
    SetColour(LightGrey);
    CurrentFont = 0;
    DrawMarkup(44 + k * 36, 28, "_" + Hex(k), false);
    DrawMarkup(8, 50 + k * 26, Hex(k) + "_", false);
  }
  for (int c = 0; c < 256; ++c) {
    const int x = 48 + (c % 16) * 36, y = 50 + (c / 16) * 26;
    plat::SetFillColour(1);
    plat::Bar(x, y, x + 7, y + 19);
    CurrentFont = font;
    SetColour(White);
    DrawGlyph(x, y, uint8_t(c));
  }
  CurrentFont = 0;
}

// The Latin and Thai glyphs of both big fonts.
void DrawSheetBig() {
  Clear();
  SetColour(White);
  CurrentFont = 0;
  DrawMarkup(8, 2, "Font1.Big", false);
  DrawMarkup(8, 242, "Font2.Big", false);
  for (int font = 1; font <= 2; ++font) {
    int n = 0;
    for (int c = 0x21; c <= 0xFB; ++c) {
      if ((c > 0x7E && c < 0xA1) || (c >= 0xDC && c <= 0xDE)) continue;
      const int x = 1 + (n % 32) * 20, y = (font == 1 ? 24 : 264) + (n / 32) * 30;
      plat::SetFillColour(1);
      plat::Bar(x, y, x + 17, y + 23);
      CurrentBigFont = uint8_t(font);
      SetColour(White);
      DrawBigGlyph(x, y, uint8_t(c));
      ++n;
    }
  }
  CurrentBigFont = 1;
}

// Words with every upper vowel, lower vowel and tone mark, on short and tall
// consonants, in each font and width.
void DrawSample() {
  Clear();
  const std::string words1 = Tis("ป่า ปิ่น ฝุ่น ฟ้า ฬา ญู ฎุ ฏู กำ น้ำ ที่ เมื่อ ก็ ก์ ฤๅ ฦๅ");
  const std::string words2 = Tis("ปั้น ผึ้ง ปี๊บ จ๋า ฟื้น ซู่ ฐุ ฎู ก๋ ศิ ฮื่อ ซึ่ง ฬ้ ก\u0e3b ต์");
  const std::string latin = "Typing Tutor 0123456789 (Fgjpqy)";
  int y = 4;
  for (uint8_t font = 0; font < 2; ++font) {
    for (bool wide : {false, true}) {
      CurrentFont = font;
      DoubleWidth = wide;
      SetColour(font == 0 ? White : Yellow);
      if (!wide) {
        DrawMarkup(8, y, words1 + " " + latin, false);
        DrawMarkup(8, y + 24, words2, false);
        y += 52;
      } else {
        DrawMarkup(8, y, words1.substr(0, 36), false);
        y += 26;
      }
    }
  }
  CurrentFont = 0;
  DoubleWidth = false;
  SetColour(LightCyan);
  DrawMarkupGrid(1, 12, Tis("กรอบ ก้า ที่ ฝุ่น"), true);
  const std::string big1 = Tis("ป่า ปิ่น ฝุ่น ฟ้า ฬา ญู ฎุ ฏู กำ");
  const std::string big2 = Tis("น้ำ ที่ เมื่อ ก็ ก์ ฤๅ ปั้น ผึ้ง ก่ำ");
  const std::string big3 = Tis("การวางนิ้วบนแป้นเหย้า");
  int by = 300;
  for (uint8_t font = 1; font <= 2; ++font) {
    SetColour(White);
    DrawBigText(8, by, "\x11" + std::string(font == 1 ? "\x1c" : "\x1d") + big1);
    DrawBigText(8, by + 44, "\x11" + big2);
    by += 88;
  }
  // A heading as the lessons draw it: white one pixel up and left, then
  // light blue.
  DrawBigText(329, 257, "\x11\x1c\0036\x03  " + big3);
  DrawBigText(330, 258, "\x11\0039  " + big3);
  CurrentBigFont = 1;
}

bool Write(const std::string& dir, const std::string& name) {
  const std::string path = dir + "/" + name;
  if (!plat::WritePng(path)) {
    std::fprintf(stderr, "kltt-glyphsheet: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kltt-glyphsheet DATADIR OUTDIR\n");
    return 2;
  }
  const std::string out = std::filesystem::absolute(argv[2]).string();
  std::filesystem::current_path(argv[1]);
  plat::UseHeadlessBackend(plat::HeadlessConfig{});
  plat::OpenScreen();
  PrepareFonts();
  LoadBigFonts();

  bool ok = true;
  DrawSheet8(0, "NormalFont");
  ok = Write(out, "glyphs-normal.png") && ok;
  DrawSheet8(1, "\002BoldFont\x01");
  ok = Write(out, "glyphs-bold.png") && ok;
  DrawSheetBig();
  ok = Write(out, "glyphs-big.png") && ok;
  DrawSample();
  ok = Write(out, "thai-sample.png") && ok;
  return ok ? 0 : 1;
}
