// The line editor: one line typed into a dialog field in 9x22 text cells. A
// base character takes a cell; a Thai vowel or tone mark is drawn over the
// cell before the cursor. Key sequences that cannot make a Thai syllable are
// refused with the error beep; only the last character can be deleted.
#include "screen/line_editor.h"

#include <algorithm>
#include <cstdint>

#include "platform/platform.h"
#include "screen/keys_colours.h"
#include "screen/markup.h"
#include "screen/run_state.h"
#include "screen/services.h"
#include "screen/thai_chars.h"
#include "screen/thai_keymap.h"
#include "screen/widgets.h"

namespace {

// The longest text a line can hold.
constexpr int MaxTextBytes = 255;

// The editor's state for one call.
struct Editor {
  std::string text;
  int count = 0;
  int column = 1;  // the cell after the last base character
  int row = 1;
  int background = 0;
  int cursor_top = 4;  // 4: Thai block cursor, 15: English underline
};

bool InRange(uint8_t c, uint8_t low, uint8_t high) { return c >= low && c <= high; }

// Keys that end the wait for a key: Backspace, Enter, Esc and every
// character from the space up.
bool IsEditKey(uint8_t c) { return c == KeyBackspace || c == KeyEnter || c == KeyEsc || c >= 0x20; }

// The tone marks and THANTHAKHAT, which over an upper vowel are drawn with
// the vowel and its base.
bool IsEditTone(uint8_t c) { return IsToneMark(c) || c == Thanthakhat; }

// 0xDC..0xDF, 0xEF and 0xFA..0xFF are neither a base character nor a mark:
// they would take no cell and the next character would cover them. They are
// dropped without a sound.
bool IsCellless(uint8_t c) { return c >= 0x20 && !IsCellBase(c) && !IsStackedMark(c); }

int CursorTop() { return ThaiKeyboardMode == 1 ? 4 : 15; }

void DrawCursor(const Editor& e, int colour) {
  FillBox((e.column - 1) * 9 + 1, (e.row - 1) * 22 + e.cursor_top, e.column * 9, e.row * 22 - 7, colour);
}

// The cursor's cell from the cursor's first row (4 or 15) down to row 20.
void EraseCursorCell(const Editor& e) {
  FillBox((e.column - 1) * 9 + 1, (e.row - 1) * 22 + e.cursor_top, e.column * 9, e.row * 22 - 2, e.background);
}

// Rows first..last of the cell before the cursor column c (one pixel more
// to the right, into the cursor's cell).
void EraseZone(const Editor& e, int c, int first_row, int last_row) {
  FillBox((c - 2) * 9, (e.row - 1) * 22 + first_row, (c - 1) * 9, (e.row - 1) * 22 + last_row, e.background);
}

// True when the typed character is refused after `last`; the five rules in
// their order, each on what the rules before it left of the key.
bool Refused(uint8_t last, uint8_t typed) {
  // 1: the same vowel, leading vowel or mark twice.
  if (last == typed && (InRange(typed, 0xD4, 0xDB) || InRange(typed, 0xE0, 0xEC))) return true;
  // 2: MAI HAN-AKAT or a lower vowel after an upper vowel.
  if (IsUpperVowel(last) && (typed == 0xD1 || IsLowerVowel(typed))) return true;
  // 3: a lower vowel after ิ ี ึ ื or a tone mark.
  if ((InRange(last, 0xD4, 0xD7) || InRange(last, 0xE7, 0xEB)) && IsLowerVowel(typed)) return true;
  // 4: a vowel after a lower vowel.
  if (IsLowerVowel(last) && (typed == 0xD1 || InRange(typed, 0xD4, 0xD9))) return true;
  // 5: a stacking mark after a character that cannot carry one.
  const bool cannot_carry = InRange(last, 0x20, 0x7F) || last == 0xCF || last == 0xD0 || last == 0xD2 ||
                            InRange(last, 0xE0, 0xE7) || InRange(last, 0xF0, 0xFF);
  return cannot_carry && (typed == 0xD1 || InRange(typed, 0xD4, 0xDB) || InRange(typed, 0xE7, 0xED));
}

// Removes the last character and erases only the zone where it was drawn:
// the whole cell for a base character, the mark's rows of the cell before
// the cursor for a mark.
void DeleteLast(Editor& e) {
  if (e.text.empty()) return;
  const auto last = static_cast<uint8_t>(e.text.back());
  const uint8_t before = e.text.size() >= 2 ? static_cast<uint8_t>(e.text[e.text.size() - 2]) : 0;
  int& c = e.column;
  if (IsCellBase(last)) --c;
  // Lower vowels and PHINTHU: rows 17..20.
  if (IsLowerVowel(last) || last == Phinthu)
    FillBox((c - 2) * 9, e.row * 22 - 5, (c - 1) * 9, e.row * 22 - 2, e.background);
  if (IsUpperVowel(last)) EraseZone(e, c, 4, 6);
  // MAI HAN-AKAT with MAI THO, MAITAIKHU and YAMAKKAN reach from row 0 to 6.
  if (last == MaiHanAkatMaiTho || last == Maitaikhu || last == Yamakkan) EraseZone(e, c, 0, 6);
  // Tone marks, THANTHAKHAT and NIKHAHIT sit in rows 0..2. After another mark
  // of the same rows (NIKHAHIT twice) the zone stays, since the first one is
  // still there.
  if (IsTopSign(last) && (IsUpperVowel(before) || IsCellBase(before) || IsLowerVowel(before))) EraseZone(e, c, 0, 3);
  e.text.pop_back();
  FillBox((c - 1) * 9, (e.row - 1) * 22 + 4, c * 9, e.row * 22 - 2, e.background);
  --e.count;
}

// Inserts an accepted character: draws it, moves the cursor past a base
// character, replaces a vowel or mark of the same kind.
void Insert(Editor& e, uint8_t typed) {
  const uint8_t last = e.text.empty() ? 0 : static_cast<uint8_t>(e.text.back());
  ++e.count;
  std::string draw(1, static_cast<char>(typed));
  draw += "  ";
  int shift = 0;
  // A tone mark over an upper vowel is drawn with the vowel and the base
  // before it, so that it lands in rows 0..2 above the vowel. With no base
  // before the vowel, the vowel and the tone are drawn at the cursor.
  if (IsEditTone(typed) && IsUpperVowel(last)) {
    const size_t n = e.text.size();
    if (n >= 2 && IsCellBase(static_cast<uint8_t>(e.text[n - 2]))) {
      draw = e.text.substr(n - 2) + static_cast<char>(typed);
      shift = 1;
    } else {
      draw = e.text.substr(n - 1) + static_cast<char>(typed);
    }
  }
  const bool replaces = last != typed && ((IsUpperVowel(last) && IsUpperVowel(typed)) ||
                                          (InRange(last, 0xE7, 0xED) && InRange(typed, 0xE7, 0xED)));
  if (replaces) DeleteLast(e);
  SetColour(White);
  e.text.push_back(static_cast<char>(typed));
  DrawMarkupGrid(e.column - shift, e.row, draw, true);
  if (IsCellBase(typed)) ++e.column;
}

// Waits for a key that ends the wait, into LastKey, with the cursor blinking
// on the lowest bit of the clock's hundredths; other keys (Tab, arrows,
// F-keys) are dropped. False when the window was closed.
bool WaitEditKey(const Editor& e) {
  for (;;) {
    if (plat::QuitRequested()) return false;
    DrawCursor(e, (ReadHundredths() & 1) != 0 ? e.background : 15);
    if (plat::KeyAvailable()) {
      WaitKeyWithScan();
      if (plat::QuitRequested()) return false;
      if (IsEditKey(LastKey)) return true;
    }
  }
}

// Acts on the key in LastKey: Esc switches the keyboard mode, a character
// is translated, refused with a beep or inserted, Backspace deletes. A field
// of one character takes its character as Enter.
void TakeEditKey(Editor& e, int maximum_length, int limit) {
  e.cursor_top = CursorTop();
  if (LastKey == KeyEsc) {
    ThaiKeyboardMode = ThaiKeyboardMode == 1 ? 0 : 1;
    e.cursor_top = CursorTop();
  }
  LastKey = TranslateKey(LastKey, ThaiKeyboardMode == 1);

  if (!e.text.empty() && LastKey >= 0x20 && Refused(static_cast<uint8_t>(e.text.back()), LastKey)) ErrorBeep();

  if (LastKey >= 0x20 && e.count < limit) {
    if (!IsCellless(LastKey)) Insert(e, LastKey);
    if (maximum_length == 1 && e.count == 1) LastKey = KeyEnter;
  }
  if (LastKey == KeyBackspace && e.count > 0) DeleteLast(e);
}

}  // namespace

std::string EditLine(int column, int row, int maximum_length, int background, char mode_letter) {
  ThaiKeyboardMode = (mode_letter == 'T' || mode_letter == 't') ? 1 : 0;
  SetColour(White);
  Editor e;
  e.column = column;
  e.row = row;
  e.background = background;
  e.cursor_top = CursorTop();
  const int limit = std::min(maximum_length, MaxTextBytes);
  DrawCursor(e, 15);

  // A closed window ends the editor as if nothing was typed.
  for (;;) {
    const bool got_key = WaitEditKey(e);
    EraseCursorCell(e);
    if (!got_key) return "";
    TakeEditKey(e, maximum_length, limit);
    if (LastKey == KeyEnter) return e.text;
  }
}
