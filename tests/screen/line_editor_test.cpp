// The line editor: the text it returns and the pixels it leaves in the field,
// for the syllable rules, replacements, Backspace zones, the length limit and
// the cursor.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "screen/keys_colours.h"
#include "screen/line_editor.h"
#include "screen/markup.h"
#include "screen/run_state.h"
#include "screen/services.h"
#include "screen/tis620.h"
#include "screen/widgets.h"
#include "tests/support/support.h"

namespace {

using testsupport::CountColour;
using testsupport::Dump;

// The field of the student windows: cell (28, 11) on green.
constexpr int Column = 28;
constexpr int Row = 11;
constexpr int Green = 2;
// A margin of green around the field's cells, wide enough for a mark drawn
// before the first cell.
constexpr int AreaX1 = (Column - 3) * 9;
constexpr int AreaY1 = (Row - 1) * 22 - 2;
constexpr int AreaX2 = (Column + 22) * 9;
constexpr int AreaY2 = Row * 22 + 2;

int CellX(int column) { return (column - 1) * 9; }
int CellY() { return (Row - 1) * 22; }

void DrawField() { FillBox(AreaX1, AreaY1, AreaX2, AreaY2, Green); }

// A glyph where it should stand: in a cell counted from the field's first
// (0 = column 28), `down` pixels below the cell's top.
struct Glyph {
  int cell;
  uint8_t byte;
  int down = 0;
};

// The field as it should look: green with the glyphs in white.
std::string ExpectedField(const std::vector<Glyph>& glyphs) {
  plat::SavedImage editor_pixels;
  plat::GetImage(AreaX1, AreaY1, AreaX2, AreaY2, editor_pixels);
  DrawField();
  SetColour(White);
  for (const Glyph& g : glyphs) DrawGlyph(CellX(Column + g.cell), CellY() + g.down, g.byte);
  std::string expected = Dump(AreaX1, AreaY1, AreaX2, AreaY2);
  plat::PutImage(AreaX1, AreaY1, editor_pixels);
  return expected;
}

int ErrorBeeps() {
  int n = 0;
  for (const plat::ToneEvent& t : plat::HeadlessTones()) n += t.freq_hz == 500;
  return n;
}

class LineEditorTest : public ::testing::Test {
 protected:
  std::string Edit(const std::string& script, int maximum_length = 20, char mode = 'T') {
    testsupport::StartHeadless(script);
    DrawField();
    return EditLine(Column, Row, maximum_length, Green, mode);
  }
};

// --- Typing, refusals and replacements -------------------------------------

struct TypingCase {
  const char* name;
  const char* script;
  const char* text;  // UTF-8 Thai, as the editor's TIS-620 result
  int beeps;
  std::vector<Glyph> glyphs;
};

void PrintTo(const TypingCase& c, std::ostream* os) { *os << c.name; }

class LineEditorTyping : public LineEditorTest, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(LineEditorTyping, GivesTheTextAndDrawsEachMarkOverTheCellBeforeTheCursor) {
  const TypingCase& c = GetParam();
  EXPECT_EQ(Edit(c.script), Tis(c.text));
  EXPECT_EQ(ErrorBeeps(), c.beeps);
  EXPECT_EQ(Dump(AreaX1, AreaY1, AreaX2, AreaY2), ExpectedField(c.glyphs));
}

// Tone marks are drawn at the top of the cell (rows 0..2), never lowered.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineEditorTyping,
    ::testing::Values(
        TypingCase{"ConsonantsAndTone", "type dih\nkey Enter\n", "กร้", 0, {{0, 0xA1}, {1, 0xC3}, {1, 0xE9}}},
        TypingCase{"ToneOverUpperVowel", "type dbj\nkey Enter\n", "กิ่", 0, {{0, 0xA1}, {0, 0xD4}, {0, 0xE8}}},
        TypingCase{"UpperVowelReplaced", "type dbu\nkey Enter\n", "กี", 0, {{0, 0xA1}, {0, 0xD5}}},
        TypingCase{"ToneReplaced", "type djh\nkey Enter\n", "ก้", 0, {{0, 0xA1}, {0, 0xE9}}},
        TypingCase{"ToneOverVowelReplaced", "type dbjh\nkey Enter\n", "กิ้", 0, {{0, 0xA1}, {0, 0xD4}, {0, 0xE9}}},
        TypingCase{"UpperAfterLowerRefused", "type d6b\nkey Enter\n", "กุ", 1, {{0, 0xA1}, {0, 0xD8}}},
        TypingCase{"LowerAfterToneRefused", "type dj6\nkey Enter\n", "ก่", 1, {{0, 0xA1}, {0, 0xE8}}},
        TypingCase{"ToneAfterSpaceRefused", "key Space\ntype j\nkey Enter\n", " ", 1, {}},
        TypingCase{"LeadingVowelTwiceRefused", "type gg\nkey Enter\n", "เ", 1, {{0, 0xE0}}},
        TypingCase{"HanAkatTwiceRefused", "type dyy\nkey Enter\n", "กั", 1, {{0, 0xA1}, {0, 0xD1}}},
        TypingCase{"NikhahitTwiceAccepted", "type dYY\nkey Enter\n", "กํํ", 0, {{0, 0xA1}, {0, 0xED}}},
        TypingCase{"ToneOverLowerVowel", "type d6j\nkey Enter\n", "กุ่", 0, {{0, 0xA1}, {0, 0xD8}, {0, 0xE8}}},
        TypingCase{"SaraAmCarriesAMark", "type dej\nkey Enter\n", "กำ่", 0, {{0, 0xA1}, {1, 0xD3}, {1, 0xE8}}},
        // Tab, arrows and F-keys end no wait and give nothing.
        TypingCase{
            "OtherKeysDropped", "type d\nkey Tab Left F1 Home\ntype i\nkey Enter\n", "กร", 0, {{0, 0xA1}, {1, 0xC3}}}),
    [](const ::testing::TestParamInfo<TypingCase>& case_info) { return std::string(case_info.param.name); });

// --- Backspace ---------------------------------------------------------------

struct BackspaceCase {
  const char* name;
  const char* script;
  const char* text;
  std::vector<Glyph> glyphs;
};

void PrintTo(const BackspaceCase& c, std::ostream* os) { *os << c.name; }

class LineEditorBackspace : public LineEditorTest, public ::testing::WithParamInterface<BackspaceCase> {};

TEST_P(LineEditorBackspace, ErasesOnlyTheZoneOfTheDeletedCharacter) {
  const BackspaceCase& c = GetParam();
  EXPECT_EQ(Edit(c.script), Tis(c.text));
  EXPECT_EQ(ErrorBeeps(), 0);
  EXPECT_EQ(Dump(AreaX1, AreaY1, AreaX2, AreaY2), ExpectedField(c.glyphs));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineEditorBackspace,
    ::testing::Values(
        BackspaceCase{"Tone", "type dbj\nkey Backspace Enter\n", "กิ", {{0, 0xA1}, {0, 0xD4}}},
        BackspaceCase{"ToneThenVowel", "type dbj\nkey Backspace Backspace Enter\n", "ก", {{0, 0xA1}}},
        BackspaceCase{"All", "type dbj\nkey Backspace Backspace Backspace Enter\n", "", {}},
        // A fourth Backspace does nothing: the next letter takes the first cell.
        BackspaceCase{"OneTooMany",
                      "type dbj\nkey Backspace Backspace Backspace Backspace\ntype i\nkey Enter\n",
                      "ร",
                      {{0, 0xC3}}},
        BackspaceCase{"ToneKeepsLowerVowel", "type d6j\nkey Backspace Enter\n", "กุ", {{0, 0xA1}, {0, 0xD8}}},
        BackspaceCase{"LowerVowel", "type d6\nkey Backspace Enter\n", "ก", {{0, 0xA1}}},
        BackspaceCase{"Maitaikhu", "type dH\nkey Backspace Enter\n", "ก", {{0, 0xA1}}},
        BackspaceCase{"Phinthu", "type dB\nkey Backspace Enter\n", "ก", {{0, 0xA1}}},
        // The first NIKHAHIT of two stays on screen.
        BackspaceCase{"SecondNikhahit", "type dYY\nkey Backspace Enter\n", "กํ", {{0, 0xA1}, {0, 0xED}}},
        BackspaceCase{"Nikhahit", "type dY\nkey Backspace Enter\n", "ก", {{0, 0xA1}}},
        BackspaceCase{"BaseAfterMarks", "type dbji\nkey Backspace Enter\n", "กิ่", {{0, 0xA1}, {0, 0xD4}, {0, 0xE8}}}),
    [](const ::testing::TestParamInfo<BackspaceCase>& case_info) { return std::string(case_info.param.name); });

// --- Length, modes and ends --------------------------------------------------

TEST_F(LineEditorTest, DropsThe21stCharacterSilentlyAndCountsMarks) {
  // Nineteen ก, a tone mark and one ก too many.
  EXPECT_EQ(Edit("type ddddddddddddddddddd\ntype h\ntype d\nkey Enter\n"), std::string(19, '\xA1') + "\xE9");
  EXPECT_EQ(ErrorBeeps(), 0);
  std::vector<Glyph> glyphs;
  glyphs.reserve(20);
  for (int i = 0; i < 19; ++i) glyphs.push_back({i, 0xA1});
  glyphs.push_back({18, 0xE9});
  EXPECT_EQ(Dump(AreaX1, AreaY1, AreaX2, AreaY2), ExpectedField(glyphs));
}

TEST_F(LineEditorTest, KeysBeyondTheMaximumAreDroppedSilentlyButRefusalsStillBeep) {
  EXPECT_EQ(Edit("type dd\ntype yg\nkey Enter\n", 2), Tis("กก"));
  EXPECT_EQ(ErrorBeeps(), 0);
  EXPECT_EQ(Edit("key Space Space\ntype j\nkey Enter\n", 2), "  ");
  EXPECT_EQ(ErrorBeeps(), 1);
}

TEST_F(LineEditorTest, WithMaximumLengthOneTheFirstCharacterEndsTheEditor) {
  EXPECT_EQ(Edit("type bdi\n", 1), Tis("ิ"));
  // The key after it is left for whoever reads next.
  uint8_t code = 0;
  ReadKeyCode(code);
  EXPECT_EQ(code, 'd');
}

TEST_F(LineEditorTest, EnterOnAnEmptyFieldGivesAnEmptyText) {
  EXPECT_EQ(Edit("key Enter\n"), "");
  EXPECT_EQ(CountColour(AreaX1, AreaY1, AreaX2, AreaY2, Green), (AreaX2 - AreaX1 + 1) * (AreaY2 - AreaY1 + 1));
}

TEST_F(LineEditorTest, AClosedWindowEndsTheEditorWithNothingTyped) {
  EXPECT_EQ(Edit("type dih\n"), "");
  EXPECT_TRUE(plat::QuitRequested());
}

TEST_F(LineEditorTest, EscSwitchesTheKeyboardAndKeepsTheText) {
  EXPECT_EQ(Edit("type d\nkey Esc\ntype d\nkey Esc\ntype d\nkey Esc Enter\n"), Tis("ก") + "d" + Tis("ก"));
  EXPECT_EQ(ThaiKeyboardMode, 0);  // as the user left it
  EXPECT_EQ(Edit("type d\nkey Enter\n", 20, 'e'), "d");
  EXPECT_EQ(ThaiKeyboardMode, 0);
  EXPECT_EQ(Edit("type d\nkey Enter\n", 20, 't'), Tis("ก"));
  EXPECT_EQ(ThaiKeyboardMode, 1);
}

TEST_F(LineEditorTest, EnglishModeKeepsMarksBytesAsTyped) {
  // "&" would give 0xDB in Thai mode; in English mode it is a base character.
  EXPECT_EQ(Edit("type Ab &1\nkey Enter\n", 20, 'E'), "Ab &1");
}

TEST_F(LineEditorTest, BytesThatTakeNoCellAndAreNoMarkAreDroppedSilently) {
  // Only a keyboard other than the US one could give them.
  std::vector<plat::ScriptedKey> keys;
  for (const uint8_t c : {uint8_t{'a'}, uint8_t{0xDC}, uint8_t{0xDF}, uint8_t{0xEF}, uint8_t{0xFA}, uint8_t{0xFF},
                          uint8_t{'b'}, uint8_t{13}})
    keys.push_back({{c, 0}, 0, ""});
  testsupport::StartHeadless(keys);
  DrawField();
  EXPECT_EQ(EditLine(Column, Row, 20, Green, 'E'), "ab");
  EXPECT_EQ(ErrorBeeps(), 0);
  EXPECT_EQ(Dump(AreaX1, AreaY1, AreaX2, AreaY2), ExpectedField({{0, 'a'}, {1, 'b'}}));
}

// --- The cursor --------------------------------------------------------------

enum class Cursor { Off, Block, Underline, Other };

// The cursor cell of column c in a screenshot.
Cursor CursorIn(const std::vector<uint8_t>& pixels, int column) {
  int white_block = 0, white_underline = 0, other = 0;
  for (int y = CellY(); y < CellY() + 22; ++y)
    for (int x = CellX(column); x < CellX(column) + 10; ++x) {
      const uint8_t p = pixels[static_cast<size_t>(y) * plat::ScreenWidth + x];
      const int row = y - CellY();
      const bool in_bar = x >= CellX(column) + 1 && x <= CellX(column) + 9;
      if (p == 15 && in_bar && row >= 4 && row <= 15) {
        ++white_block;
        if (row == 15) ++white_underline;
      } else if (p != Green) {
        ++other;
      }
    }
  if (other != 0) return Cursor::Other;
  if (white_block == 0) return Cursor::Off;
  if (white_block == 9 * 12) return Cursor::Block;
  if (white_block == 9 && white_underline == 9) return Cursor::Underline;
  return Cursor::Other;
}

// Screenshots s0..s{n-1} taken while the editor waits, one clock tick apart,
// before harmless Tab keys.
std::string BlinkShots(const std::string& prefix, int n) {
  std::string script;
  for (int i = 0; i < n; ++i) script += "shot " + prefix + std::to_string(i) + "\nwait 55\nkey Tab\n";
  return script;
}

std::set<Cursor> ShapesIn(const std::string& prefix, int n, int column) {
  std::set<Cursor> shapes;
  for (int i = 0; i < n; ++i) {
    std::vector<uint8_t> pixels;
    EXPECT_TRUE(plat::ReadPng(prefix + std::to_string(i) + ".png", pixels)) << prefix << i;
    if (pixels.size() == static_cast<size_t>(plat::ScreenWidth) * plat::ScreenHeight)
      shapes.insert(CursorIn(pixels, column));
  }
  return shapes;
}

TEST_F(LineEditorTest, TheCursorBlinksAsABlockInThaiAndAnUnderlineInEnglish) {
  testsupport::TempDir dir(false);
  const std::string script = "type d\n" + BlinkShots("thai", 6) + "key Esc\n" + BlinkShots("english", 6) + "key Esc\n" +
                             BlinkShots("back", 6) + "key Enter\n";
  EXPECT_EQ(Edit(script), Tis("ก"));
  EXPECT_EQ(ShapesIn("thai", 6, Column + 1), (std::set<Cursor>{Cursor::Off, Cursor::Block}));
  EXPECT_EQ(ShapesIn("english", 6, Column + 1), (std::set<Cursor>{Cursor::Off, Cursor::Underline}));
  EXPECT_EQ(ShapesIn("back", 6, Column + 1), (std::set<Cursor>{Cursor::Off, Cursor::Block}));
  // The cursor is gone once Enter is pressed.
  EXPECT_EQ(CountColour(CellX(Column + 1), CellY(), CellX(Column + 2), CellY() + 21, 15), 0);
}

}  // namespace
