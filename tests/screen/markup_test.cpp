// The markup renderer: control bytes, mark stacking, advances, cell mode and
// the glyph tables themselves.
#include "screen/markup.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "screen/keys_colours.h"
#include "screen/services.h"
#include "screen/tis620.h"
#include "tests/support/support.h"

namespace {

using testsupport::Pixel;

// Copies the pixels out, one byte each, so that a picture survives the next ClearScreen and can be
// compared with a later one.
std::vector<uint8_t> ScreenCopy() {
  const uint8_t* p = plat::ScreenPixels();
  return std::vector<uint8_t>(p, p + plat::ScreenWidth * plat::ScreenHeight);
}

void ClearScreen() {
  plat::SetFillColour(0);
  plat::Bar(0, 0, 639, 479);
}

// A glyph drawn at an offset from the text's start, in a font and width.
struct Placed {
  uint8_t glyph;
  int dx;
  int dy;
};

// The tests draw a text through the renderer, draw the same picture glyph by glyph with DrawGlyph,
// and require every pixel of the two to agree.
class MarkupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::StartHeadless();
    SetColour(White);
  }

  // The screen after `draw`, starting from black, NormalFont, single width
  // and white.
  std::vector<uint8_t> ScreenAfter(const std::function<void()>& draw) {
    // Font, width and colour are globals that a text can leave changed, so all three are reset
    // before each picture. They are not restored afterwards: several tests read them to see what
    // the text left.
    ClearScreen();
    CurrentFont = 0;
    DoubleWidth = false;
    SetColour(White);
    draw();
    return ScreenCopy();
  }
  // The screen with the glyphs drawn one by one with DrawGlyph.
  std::vector<uint8_t> GlyphsAt(int x, int y, const std::vector<Placed>& glyphs, uint8_t font, bool wide) {
    return ScreenAfter([&] {
      // These must follow ScreenAfter's reset, so they are set inside the lambda.
      CurrentFont = font;
      DoubleWidth = wide;
      for (const Placed& g : glyphs) DrawGlyph(x + g.dx, y + g.dy, g.glyph);
    });
  }
};

TEST_F(MarkupTest, EmptyTextDrawsNothingAndChangesNoState) {
  // All three values differ from what ScreenAfter would set, so a renderer that reset its state on
  // an empty text would be noticed.
  CurrentFont = 1;
  DoubleWidth = true;
  SetColour(Red);
  DrawMarkup(100, 100, "", false);
  DrawMarkupGrid(5, 5, "", true);
  EXPECT_EQ(testsupport::CountColour(0, 0, 639, 479, 0), 640 * 480);
  EXPECT_EQ(CurrentFont, 1);
  EXPECT_TRUE(DoubleWidth);
  EXPECT_EQ(plat::GetDrawColour(), 4);
}

// Each text drawn at (100, 100) must give exactly these glyphs at these
// offsets; a trailing x shows where the pen ended.
struct StackCase {
  const char* name;
  std::string text;
  // Picks DrawMarkupGrid, where a character advances 9, or 17 in double width, instead of 8.
  bool grid;
  uint8_t font;  // the font and width the text ends up in
  bool wide;
  std::vector<Placed> glyphs;
};

TEST_F(MarkupTest, MarksStackOverTheCharacterBefore) {
  const uint8_t ko = 0xA1, ek = 0xE8, sara_i = 0xD4, sara_u = 0xD8, tho = 0xE9, aa = 0xD2;
  // A tone directly after a consonant is drawn 3 pixels lower; with a vowel between them it stays
  // up. A mark is placed one advance back from the pen, so a leading one lands at -8, left of the
  // text's start. The bold font moves lower vowels one pixel left, which double width turns into
  // two. Bytes 0x01 and 0x02 select the normal and bold fonts, and 0x05 toggles double width.
  const std::vector<StackCase> cases = {
      {"tone right after its consonant is lowered", Tis("ก่x"), false, 0, false, {{ko, 0, 0}, {ek, 0, 3}, {'x', 8, 0}}},
      {"tone over an upper vowel keeps its height",
       Tis("กิ่x"),
       false,
       0,
       false,
       {{ko, 0, 0}, {sara_i, 0, 0}, {ek, 0, 0}, {'x', 8, 0}}},
      {"tone after a lower vowel keeps its height",
       Tis("กุ่x"),
       false,
       0,
       false,
       {{ko, 0, 0}, {sara_u, 0, 0}, {ek, 0, 0}, {'x', 8, 0}}},
      {"a leading mark lands one advance left", Tis("ิx"), false, 0, false, {{sara_i, -8, 0}, {'x', 0, 0}}},
      {"a leading tone is not lowered", Tis("่x"), false, 0, false, {{ek, -8, 0}, {'x', 0, 0}}},
      {"normal lower vowel at its consonant's x", "\x01" + Tis("กุ"), false, 0, false, {{ko, 0, 0}, {sara_u, 0, 0}}},
      {"bold lower vowel one pixel left", "\x02" + Tis("กุ"), false, 1, false, {{ko, 0, 0}, {sara_u, -1, 0}}},
      {"bold double-width lower vowel two pixels left",
       "\x02\x05" + Tis("กุ"),
       false,
       1,
       true,
       {{ko, 0, 0}, {sara_u, -2, 0}}},
      {"grid: marks go back 9", Tis("ก้าx"), true, 0, false, {{ko, 0, 0}, {tho, 0, 3}, {aa, 9, 0}, {'x', 18, 0}}},
      {"grid double width: marks go back 17",
       "\x05" + Tis("กิx"),
       true,
       0,
       true,
       {{ko, 0, 0}, {sara_i, 0, 0}, {'x', 17, 0}}},
  };
  for (const StackCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto drawn = ScreenAfter([&] {
      if (c.grid)
        DrawMarkupGrid(100, 100, c.text, false);
      else
        DrawMarkup(100, 100, c.text, false);
    });
    EXPECT_TRUE(drawn == GlyphsAt(100, 100, c.glyphs, c.font, c.wide));
  }
}

// The byte before a tone mark is whatever precedes it in the text: a colour
// digit is in ToneBaseSet, the closing 0x03 of a colour code is not.
TEST_F(MarkupTest, ToneAfterColourCodeLooksAtTheByteBefore) {
  const uint8_t ek = 0xE8;
  // Digit 1 sets blue and is also the byte before the tone, so the tone is lowered: x = 100 - 8 =
  // 92 and y = 100 + 3 = 103.
  const auto after_digit = ScreenAfter([] { DrawMarkup(100, 100, "\0031" + Tis("่"), false); });
  const auto lowered = ScreenAfter([&] {
    SetColour(Blue);
    DrawGlyph(92, 103, ek);
  });
  EXPECT_TRUE(after_digit == lowered);
  // Here 6 + 9 = 15 is white, the colour ScreenAfter starts with, so the expected picture sets
  // none. The byte before the tone is 0x03 and the tone keeps y = 100.
  const auto after_code = ScreenAfter([] { DrawMarkup(100, 100, "\0036\x03" + Tis("่"), false); });
  const auto kept = ScreenAfter([&] { DrawGlyph(92, 100, ek); });
  EXPECT_TRUE(after_code == kept);
}

TEST_F(MarkupTest, DoubleWidthTogglesAndPersists) {
  // X and Y 16 wide, advancing 16 (17 in the grid), Z normal width.
  struct Case {
    void (*draw)(int, int, const std::string&, bool);
    // Step from one double-width character to the next: twice 8 in plain text, and one pixel more
    // in the grid.
    int advance;
  };
  for (const Case c : {Case{DrawMarkup, 16}, Case{DrawMarkupGrid, 17}}) {
    SCOPED_TRACE(c.advance);
    const auto drawn = ScreenAfter([&] { c.draw(0, 0, "\x05XY\x05Z", false); });
    // Checked before the expected picture is drawn, because ScreenAfter would reset the flag and
    // hide a toggle that failed.
    EXPECT_FALSE(DoubleWidth);
    const auto expected = ScreenAfter([&] {
      DoubleWidth = true;
      DrawGlyph(0, 0, 'X');
      DrawGlyph(c.advance, 0, 'Y');
      DoubleWidth = false;
      // Z is narrow itself but starts after two wide characters, at 32 in plain text and 34 in the
      // grid.
      DrawGlyph(2 * c.advance, 0, 'Z');
    });
    EXPECT_TRUE(drawn == expected);
  }

  // Without a second 0x05 the width stays on after the call and carries over into the next text.
  ScreenAfter([] { DrawMarkup(0, 0, "\x05X", false); });
  EXPECT_TRUE(DoubleWidth);
}

TEST_F(MarkupTest, DoubleWidthPaintsEachGlyphPixelTwice) {
  ScreenAfter([] {
    DoubleWidth = true;
    DrawGlyph(0, 0, 'F');
  });
  // A glyph is 20 bytes, one per row, with bit 7 leftmost. Bit k must fill columns 2k and 2k + 1:
  // row 7 of F is 0xFE, so columns 0 to 13 are painted and 14 and 15 stay black.
  for (int r = 0; r < 20; ++r)
    for (int k = 0; k < 8; ++k) {
      const bool ink = FontTables['F' * 20 + r] & (0x80 >> k);
      EXPECT_EQ(Pixel(2 * k, r) == 15, ink) << "row " << r << " pixel " << k;
      EXPECT_EQ(Pixel(2 * k + 1, r) == 15, ink) << "row " << r << " pixel " << k;
    }
}

TEST_F(MarkupTest, ColourCodesSetAndKeepTheColour) {
  // A colour code is 0x03 and a digit; a second 0x03 right after the digit adds nine, so 3 becomes
  // 12, light red.
  const auto light_red = ScreenAfter([] { DrawMarkup(0, 0, "\0033\x03X", false); });
  EXPECT_EQ(plat::GetDrawColour(), 12);
  const auto expected = ScreenAfter([] {
    SetColour(LightRed);
    DrawGlyph(0, 0, 'X');
  });
  EXPECT_TRUE(light_red == expected);

  // With no second 0x03 the digit is the colour itself, here 9, and the X after it is drawn in
  // that colour.
  ScreenAfter([] { DrawMarkup(0, 0, "\0039X", false); });
  EXPECT_EQ(plat::GetDrawColour(), 9);
  EXPECT_GT(testsupport::CountColour(0, 0, 7, 19, 9), 0);
}

TEST_F(MarkupTest, CellModeCountsColumnsOfNineAndRowsOfTwentyTwo) {
  const auto corner = ScreenAfter([] { DrawMarkup(1, 1, "A", true); });
  EXPECT_TRUE(corner == GlyphsAt(0, 0, {{'A', 0, 0}}, 0, false));
  // Both counts start at 1, so cell (2, 3) is x = 1 * 9 = 9 and y = 2 * 22 = 44.
  const auto cell = ScreenAfter([] { DrawMarkup(2, 3, "A", true); });
  EXPECT_TRUE(cell == GlyphsAt(9, 44, {{'A', 0, 0}}, 0, false));
}

TEST_F(MarkupTest, GridPutsEachCharacterInItsOwnColumn) {
  // ก and ้ in column 10 (pixels 81-88), า in column 11 (from 90).
  ScreenAfter([] { DrawMarkupGrid(10, 1, Tis("ก้า"), true); });
  EXPECT_EQ(testsupport::CountColour(0, 0, 80, 21, 15), 0);
  EXPECT_GT(testsupport::CountColour(81, 0, 88, 21, 15), 0);
  EXPECT_EQ(testsupport::CountColour(89, 0, 89, 21, 15), 0);
  EXPECT_GT(testsupport::CountColour(90, 0, 97, 21, 15), 0);
  EXPECT_EQ(testsupport::CountColour(98, 0, 639, 21, 15), 0);
}

// Bytes that mean nothing and broken colour codes never hang, draw or read
// past the text.
TEST_F(MarkupTest, UndefinedControlBytesAreSkipped) {
  const auto plain = ScreenAfter([] { DrawMarkup(0, 0, "AB", false); });
  // The length is given because the text begins with a NUL, where a plain C string would already
  // end. The octal escapes keep the A and B out of the number before them.
  const auto with_junk = ScreenAfter([] { DrawMarkup(0, 0, std::string("\x00\004A\x1f\021B", 6), false); });
  EXPECT_TRUE(with_junk == plain);
}

TEST_F(MarkupTest, BrokenColourCodesLeaveTheColour) {
  struct Case {
    const char* name;
    std::string text;
  };
  // With the second 0x03 the largest usable digit is 6, giving 15; 7 and 9 would give 16 and 18,
  // and then the whole code is ignored rather than falling back to the bare digit. The byte after
  // an opening 0x03 belongs to the code even when it is no digit, so the Z is not drawn. The
  // spaces of the long text have no ink of their own.
  const std::vector<Case> cases = {
      {"code at the end", "\x03"},           {"code not followed by a digit", "\x03Z"},
      {"digit 7 plus nine", "\0037\x03"},    {"digit 9 plus nine", "\0039\x03"},
      {"control byte as digit", "\x03\x01"}, {"255 bytes ending in a code", std::string(254, ' ') + "\x03"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto drawn = ScreenAfter([&] {
      // Set after ScreenAfter's white, so that an unchanged colour reads 4 below.
      SetColour(Red);
      DrawMarkup(0, 0, c.text, false);
    });
    EXPECT_EQ(plat::GetDrawColour(), 4);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), 0), 640 * 480);
  }
}

TEST_F(MarkupTest, LineStyleIsSolidAfterwards) {
  // \002F is octal because \x02F would be the single byte 0x2F. The text covers the bold font, a
  // vowel, a tone and the return to the normal font.
  DrawMarkup(0, 0, "\002F" + Tis("กิ่") + "\x01", false);
  SetColour(Yellow);
  plat::Line(0, 300, 99, 300);
  // A solid line from 0 to 99 includes both ends and so has 100 pixels; a pattern left over from
  // glyph drawing would leave gaps. Row 300 is far below the text.
  EXPECT_EQ(testsupport::CountColour(0, 300, 99, 300, 14), 100);
}

TEST_F(MarkupTest, TextsLongerThan255BytesAreCut) {
  const auto drawn = ScreenAfter([] { DrawMarkup(0, 0, std::string(255, ' ') + "X", false); });
  EXPECT_EQ(std::count(drawn.begin(), drawn.end(), 0), 640 * 480);
}

TEST_F(MarkupTest, PreparingTwiceChangesNoGlyph) {
  const auto once = ScreenAfter([] { DrawMarkup(0, 0, "F" + Tis("ก"), false); });
  // Preparing the fonts must be repeatable: a second pass over glyphs already prepared may not
  // alter them again.
  PrepareFonts();
  const auto twice = ScreenAfter([] { DrawMarkup(0, 0, "F" + Tis("ก"), false); });
  EXPECT_TRUE(once == twice);
  EXPECT_EQ(Pixel(0, 7), 15);  // F's top row FE starts at the left
}

// The glyph rows the tutor has always drawn.
TEST(FontTables, TellingRows) {
  struct Case {
    const char* name;
    int font;
    uint8_t glyph;
    // Row of the first entry in `rows`; the rows above it and below the last entry must be empty.
    int first_row;
    std::vector<uint8_t> rows;
  };
  const std::vector<Case> cases = {
      {"F normal", 0, 'F', 7, {0xFE, 0x42, 0x40, 0x48, 0x78, 0x48, 0x40, 0x40, 0xE0}},
      {"F bold", 1, 'F', 7, {0x7E, 0x40, 0x40, 0x7E, 0x40, 0x40, 0x40, 0x40, 0x40}},
      {"ko normal", 0, 0xA1, 8, {0x3C, 0x42, 0x22, 0x42, 0x42, 0x42, 0x42, 0x42}},
      {"ko bold", 1, 0xA1, 8, {0x7C, 0xC6, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66}},
      {"mai ek normal", 0, 0xE8, 0, {0x04, 0x04, 0x04}},
      {"sara u normal", 0, 0xD8, 17, {0x0C, 0x04, 0x04}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each font has 256 glyphs of 20 bytes, 5120 in all, with the bold one second. Bold ko starts
    // at 5120 + 161 * 20 = 8340.
    const uint8_t* g = FontTables + c.font * 5120 + c.glyph * 20;
    for (int r = 0; r < 20; ++r) {
      // For F, first_row is 7 and nine rows are listed: r = 7 to 15 gives k = 0 to 8, while r = 6
      // gives -1 and r = 16 gives 9, both outside and so expected blank.
      const int k = r - c.first_row;
      const uint8_t want = k >= 0 && k < int(c.rows.size()) ? c.rows[k] : 0;
      EXPECT_EQ(g[r], want) << "row " << r;
    }
  }
}

// Rows [top, bottom] that hold the ink of glyph c; {20, -1} when blank.
std::pair<int, int> InkRows(int font, int c) {
  // The start values lie outside the glyph, so the first row with ink replaces both, and a bottom
  // of -1 remains as the sign of a blank glyph.
  int top = 20, bottom = -1;
  for (int r = 0; r < 20; ++r)
    if (FontTables[font * 5120 + c * 20 + r]) {
      top = std::min(top, r);
      bottom = std::max(bottom, r);
    }
  return {top, bottom};
}

TEST(FontTables, VerticalLayoutOfBothFonts) {
  struct Range {
    const char* name;
    std::vector<int> glyphs;
    int top;     // no ink above
    int bottom;  // no ink below
  };
  std::vector<int> capitals, consonants;
  for (int c = 'A'; c <= 'Z'; ++c)
    if (c != 'Q') capitals.push_back(c);
  for (int c = '0'; c <= '9'; ++c) capitals.push_back(c);
  for (int c = 0xA1; c <= 0xCE; ++c) consonants.push_back(c);
  // These limits are what lets marks stack: tones end at row 2 and upper vowels start at row 4, so
  // both fit over one consonant. A tone lowered by 3 lies in rows 3 to 5, above a body that starts
  // at row 8.
  const std::vector<Range> ranges = {
      {"capitals and digits", capitals, 7, 15},
      {"consonants", consonants, 5, 18},
      {"upper vowels", {0xD1, 0xD4, 0xD5, 0xD6, 0xD7}, 4, 6},
      {"tone marks", {0xE8, 0xE9, 0xEA, 0xEB}, 0, 2},
      {"mai taikhu and thanthakhat", {0xE7, 0xEC}, 0, 3},
      {"lower vowels", {0xD8, 0xD9, 0xDA}, 17, 19},
      {"han-akat with mai tho", {0xDB}, 0, 6},
  };
  for (int font = 0; font < 2; ++font)
    for (const Range& range : ranges)
      for (int c : range.glyphs) {
        auto [top, bottom] = InkRows(font, c);
        EXPECT_GE(top, range.top) << range.name << " font " << font << " glyph " << c;
        EXPECT_LE(bottom, range.bottom) << range.name << " font " << font << " glyph " << c;
        // Needed besides the two limits, because a blank glyph gives top 20 and bottom -1 and
        // would pass both of them.
        EXPECT_GE(bottom, 0) << range.name << " font " << font << " glyph " << c << " is blank";
      }
  for (int font = 0; font < 2; ++font) {
    // Bodies on rows 8-15; the tall ones from row 5, ช ซ ศ ส ฮ from row 6.
    EXPECT_EQ(InkRows(font, 0xA1), std::make_pair(8, 15));
    // Unlike the ranges above, these are exact rows, so a glyph that merely stays within its
    // limits can still fail here.
    for (int c : {0xBB, 0xBD, 0xBF, 0xCC}) EXPECT_EQ(InkRows(font, c).first, 5) << c;
    for (int c : {0xAA, 0xAB, 0xC8, 0xCA, 0xCE}) EXPECT_EQ(InkRows(font, c).first, 6) << c;
    for (int c : {0xAD, 0xAE, 0xAF, 0xB0, 0xC4, 0xC6}) EXPECT_EQ(InkRows(font, c).second, 18) << c;
    for (int c : {0x67, 0x70, 0x71, 0x79}) EXPECT_EQ(InkRows(font, c).second, 17) << c;  // g p q y
  }
}

TEST(FontTables, BlankGlyphsAndTheBoldBlock) {
  std::vector<int> blank = {0x7F, 0xDC, 0xDD, 0xDE, 0xFC, 0xFD, 0xFE, 0xFF};
  for (int c = 0x00; c <= 0x20; ++c) blank.push_back(c);
  for (int font = 0; font < 2; ++font)
    for (int c : blank) {
      // In the bold font glyph 0 is no blank but a solid block, whose 20 full rows are checked
      // after this loop.
      if (font == 1 && c == 0) continue;
      EXPECT_EQ(InkRows(font, c).second, -1) << "font " << font << " glyph " << c;
    }
  for (int r = 0; r < 20; ++r) EXPECT_EQ(FontTables[5120 + r], 0xFF) << r;
}

TEST(FontTables, BackspaceCaptionIsOneArrow) {
  // Left arrow 0x82 then the horizontal piece 0x95: one shaft on one row.
  const uint8_t* arrow = FontTables + 0x82 * 20;
  const uint8_t* line = FontTables + 0x95 * 20;
  int shaft = -1;
  // Finds the row of the line piece that is filled across all 8 pixels, or leaves -1 if there is
  // none.
  for (int r = 0; r < 20; ++r)
    if (line[r] == 0xFF) shaft = r;
  // Has to stop the test here, since a shaft of -1 would index before the arrow glyph on the next
  // line.
  ASSERT_GE(shaft, 0);
  // The two glyphs stand side by side, so the arrow's own full row must be the same one for the
  // shaft to run on unbroken.
  EXPECT_EQ(arrow[shaft], 0xFF);
  for (int r = 0; r < 20; ++r) {
    // Any other row of the line piece must be empty, which also rules out a second full row.
    EXPECT_TRUE(r == shaft || line[r] == 0) << r;
  }
}

}  // namespace
