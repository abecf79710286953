// The big-font renderer: pixel and cell positions, the stacking offsets of
// both fonts, SARA AM, control bytes, the glyph layout and the font files.
#include "screen/big_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "screen/keys_colours.h"
#include "screen/services.h"
#include "screen/tis620.h"
#include "tests/support/support.h"

namespace {

// Hands back a copy, one byte per pixel and row by row, because the pointer leads to the live
// screen and the next drawing would overwrite it.
std::vector<uint8_t> ScreenCopy() {
  const uint8_t* p = plat::ScreenPixels();
  return std::vector<uint8_t>(p, p + plat::ScreenWidth * plat::ScreenHeight);
}

// One glyph of an expected picture, offset in pixels from where the text starts: a negative dx
// lies left of it, a negative dy above.
struct Placed {
  uint8_t glyph;
  int dx;
  int dy;
};

class BigTextTest : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::StartHeadless(); }

  // Clears to black and sets font 1 and white before `draw`, so two pictures differ only by what
  // their lambdas do. Nothing is reset afterwards, which lets FontAndColourPersist read the font
  // and colour a text left behind.
  std::vector<uint8_t> ScreenAfter(const std::function<void()>& draw) {
    plat::SetFillColour(0);
    plat::Bar(0, 0, 639, 479);
    CurrentBigFont = 1;
    SetColour(White);
    draw();
    return ScreenCopy();
  }
  std::vector<uint8_t> GlyphsAt(int x, int y, const std::vector<Placed>& glyphs, uint8_t font) {
    return ScreenAfter([&] {
      // Set inside the lambda, because ScreenAfter first puts the font back to 1.
      CurrentBigFont = font;
      for (const Placed& g : glyphs) DrawBigGlyph(x + g.dx, y + g.dy, g.glyph);
    });
  }

  // Being a member, it is built before SetUp runs, so the font files are in place by then; tests
  // may overwrite or remove them.
  testsupport::TempDir dir_;
};

TEST_F(BigTextTest, PixelAndCellPositions) {
  // A leading byte 0x11 makes the coordinates pixels; without it they are cells. It is in octal
  // here because \x11A would be read as a single hex escape, A included.
  const auto pixels = ScreenAfter([] { DrawBigText(100, 50, "\021A"); });
  EXPECT_TRUE(pixels == GlyphsAt(100, 50, {{'A', 0, 0}}, 1));
  const auto first_cell = ScreenAfter([] { DrawBigText(1, 1, "A"); });
  EXPECT_TRUE(first_cell == GlyphsAt(0, 10, {{'A', 0, 0}}, 1));
  // Cells count from 1 and lie 18 across and 36 down, the first at y = 10: cell (2, 2) gives x = 1
  // * 18 = 18 and y = 1 * 36 + 10 = 46.
  const auto second_cell = ScreenAfter([] { DrawBigText(2, 2, "A"); });
  EXPECT_TRUE(second_cell == GlyphsAt(18, 46, {{'A', 0, 0}}, 1));
}

struct StackCase {
  const char* name;
  std::string text;  // drawn at pixels (200, 200)
  // Stays 1, as ScreenAfter sets it, unless the text itself switches fonts.
  uint8_t font;      // the big font the expectation draws in
  std::vector<Placed> glyphs;
};

TEST_F(BigTextTest, MarksStackWithTheirOffsets) {
  const uint8_t ko = 0xA1, ek = 0xE8, sara_i = 0xD4, sara_u = 0xD8, am = 0xD3, aa = 0xD2;
  // A base character advances 16 and a mark nothing, so a trailing x at 16 proves that the marks
  // kept the pen still. A tone rises 20, or 28 when an upper vowel or SARA AM's circle needs the
  // space below it. SARA AM is drawn as its circle over the consonant plus a separate AA at 16,
  // which puts the x at 32. The last case gives its length, since its first byte is NUL.
  const std::vector<StackCase> cases = {
      {"upper vowel and tone", Tis("กิ่x"), 1, {{ko, 0, 0}, {sara_i, 0, -20}, {ek, 0, -28}, {'x', 16, 0}}},
      {"tone on its consonant", Tis("ก่x"), 1, {{ko, 0, 0}, {ek, 0, -20}, {'x', 16, 0}}},
      {"tone before SARA AM", Tis("ก่ำx"), 1, {{ko, 0, 0}, {ek, 0, -28}, {am, 2, -20}, {aa, 16, 0}, {'x', 32, 0}}},
      {"lower vowel", Tis("กุx"), 1, {{ko, 0, 0}, {sara_u, 0, 20}, {'x', 16, 0}}},
      {"tone after a lower vowel", Tis("กุ่"), 1, {{ko, 0, 0}, {sara_u, 0, 20}, {ek, 0, -20}}},
      {"a leading tone rises 28", Tis("่x"), 1, {{ek, -16, -28}, {'x', 0, 0}}},
      {"font 2 moves vowel and tone right", "\x1d" + Tis("กิ่"), 2, {{ko, 0, 0}, {sara_i, 2, -20}, {ek, 4, -28}}},
      {"8x20 font and width bytes are skipped", Tis("ก") + "\x01\x05\x02" + Tis("ข"), 1, {{ko, 0, 0}, {0xA2, 16, 0}}},
      {"bytes that mean nothing are skipped", std::string("\x00\004A\x1f\021B", 6), 1, {{'A', 0, 0}, {'B', 16, 0}}},
  };
  for (const StackCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto drawn = ScreenAfter([&] { DrawBigText(200, 200, "\x11" + c.text); });
    EXPECT_TRUE(drawn == GlyphsAt(200, 200, c.glyphs, c.font));
  }
}

TEST_F(BigTextTest, FontAndColourPersist) {
  // 0x1d selects font 2. The colour is digit 3 between two 0x03 bytes, where the second one adds
  // nine: 3 + 9 = 12.
  ScreenAfter([] { DrawBigText(10, 10, "\x11\x1d\0033\003A"); });
  EXPECT_EQ(CurrentBigFont, 2);
  EXPECT_EQ(plat::GetDrawColour(), 12);
  EXPECT_GT(testsupport::CountColour(10, 10, 27, 33, 12), 0);
  // The first text leaves font 2 behind, so ending in font 1 shows that 0x1c in the second
  // switched back.
  ScreenAfter([] {
    DrawBigText(10, 10, "\x11\035A");
    DrawBigText(10, 10, "\x11\034A");
  });
  EXPECT_EQ(CurrentBigFont, 1);
}

TEST_F(BigTextTest, BrokenColourCodesNeitherHangNorDraw) {
  // A code at the very end, one whose middle byte is no digit, and a 255-byte text whose last byte
  // opens a code with nothing after it.
  for (const std::string& text :
       {std::string("\x11\x03"), std::string("\x11\x03\x7f\x03"), std::string(254, '\x01') + "\x03"}) {
    const auto drawn = ScreenAfter([&] {
      SetColour(Red);
      DrawBigText(10, 10, text);
    });
    EXPECT_EQ(plat::GetDrawColour(), 4);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), 0), 640 * 480);
  }
}

// The glyphs of the delivered fonts stack cleanly: over every consonant
// without an ascender the raised upper vowel lies wholly above it, and under
// every consonant without a descender the lowered vowel wholly below it.
TEST_F(BigTextTest, DeliveredMarksClearTheirConsonants) {
  // First and last row with any ink, or (480, -1) on a blank screen. Each glyph is drawn alone, so
  // the rows are its own.
  auto ink_rows = [](const std::vector<uint8_t>& screen) {
    int top = 480, bottom = -1;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        if (screen[y * 640 + x]) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    return std::make_pair(top, bottom);
  };
  // These reach up or down into the space of the marks, so the matching comparison is left out for
  // them.
  const std::vector<uint8_t> tall = {0xBB, 0xBD, 0xBF, 0xCC};
  const std::vector<uint8_t> deep = {0xAD, 0xAE, 0xAF, 0xB0, 0xC4, 0xC6};
  for (uint8_t font = 1; font <= 2; ++font)
    for (uint8_t c = 0xA1; c <= 0xCE; ++c) {
      const auto body = ink_rows(GlyphsAt(100, 100, {{c, 0, 0}}, font));
      ASSERT_GE(body.second, 0) << int(c);
      if (std::find(tall.begin(), tall.end(), c) == tall.end())
        for (const uint8_t v : std::initializer_list<uint8_t>{0xD1, 0xD4, 0xD5, 0xD6, 0xD7}) {
          // The height is the one the renderer uses for an upper vowel; font 2's shift to the
          // right is left out, as it cannot change the rows.
          const auto mark = ink_rows(GlyphsAt(100, 100, {{v, 0, -20}}, font));
          EXPECT_LT(mark.second, body.first) << "font " << int(font) << " " << int(c) << "+" << int(v);
        }
      if (std::find(deep.begin(), deep.end(), c) == deep.end())
        for (const uint8_t v : std::initializer_list<uint8_t>{0xD8, 0xD9}) {
          const auto mark = ink_rows(GlyphsAt(100, 100, {{v, 0, 20}}, font));
          EXPECT_GT(mark.first, body.second) << "font " << int(font) << " " << int(c) << "+" << int(v);
        }
    }
  // SARA AM's glyph is its circle alone, which drawn where the renderer
  // draws it stands above the consonant before it.
  for (uint8_t font = 1; font <= 2; ++font) {
    const auto ko = ink_rows(GlyphsAt(100, 100, {{0xA1, 0, 0}}, font));
    const auto circle = ink_rows(GlyphsAt(100, 100, {{0xD3, 2, -20}}, font));
    EXPECT_LT(circle.second, ko.first);
  }
}

TEST_F(BigTextTest, DeliveredFilesHaveTheirSize) {
  EXPECT_EQ(dir_.Read("Font1.Big").size(), size_t(BigFontFileSize));
  EXPECT_EQ(dir_.Read("Font2.Big").size(), size_t(BigFontFileSize));
  EXPECT_NE(dir_.Read("Font1.Big"), dir_.Read("Font2.Big"));
}

// Glyph layout: 18 columns of 3 bytes, bit 7 the top row of each band.
TEST_F(BigTextTest, GlyphBytesAreColumnsOfThreeBands) {
  std::string font(BigFontFileSize, '\0');
  // Glyphs start at character 32 and take 18 * 3 = 54 bytes, so A begins at 33 * 54 = 1782. Byte
  // column * 3 + band holds eight rows: 0x40 in band 1 is row 8 + 1 = 9.
  const int a = ('A' - 32) * 54;
  font[a + 0] = char(0x80);           // column 0, row 0
  font[a + 1] = char(0x01);           // column 0, row 15
  font[a + 17 * 3 + 2] = char(0x01);  // column 17, row 23
  font[a + 5 * 3 + 1] = char(0x40);   // column 5, row 9
  dir_.Write("Font1.Big", font);
  // The fonts are held in memory, so the rewritten file has no effect until it is loaded again.
  LoadBigFonts();
  ScreenAfter([] { DrawBigGlyph(10, 20, 'A'); });
  EXPECT_EQ(testsupport::CountColour(0, 0, 639, 479, 15), 4);
  EXPECT_EQ(testsupport::Pixel(10, 20), 15);
  EXPECT_EQ(testsupport::Pixel(10, 35), 15);
  EXPECT_EQ(testsupport::Pixel(27, 43), 15);
  EXPECT_EQ(testsupport::Pixel(15, 29), 15);
  // A set bit paints; a clear one leaves the screen as it was.
  plat::SetFillColour(2);
  plat::Bar(0, 0, 639, 479);
  SetColour(Magenta);
  DrawBigGlyph(10, 20, 'A');
  EXPECT_EQ(testsupport::CountColour(0, 0, 639, 479, 2), 640 * 480 - 4);
}

using BigFontFilesDeathTest = BigTextTest;

TEST_F(BigFontFilesDeathTest, MissingOrShortFileStops) {
  // One byte short is enough to stop. EXPECT_EXIT runs the load in a child process, so the test
  // goes on after the exit, and the message must name the file.
  dir_.Write("Font2.Big", std::string(BigFontFileSize - 1, '\0'));
  EXPECT_EXIT(LoadBigFonts(), ::testing::ExitedWithCode(plat::IoReadPastEnd), "Font2.Big");
  std::remove("Font1.Big");
  // Font2.Big is still short here, so a message naming Font1.Big also shows that it is read first.
  EXPECT_EXIT(LoadBigFonts(), ::testing::ExitedWithCode(plat::IoFileNotFound), "Font1.Big");
}

}  // namespace
