// Markup text in the two built-in 8x20 fonts: control bytes pick the font
// (0x01 normal, 0x02 bold), the colour (0x03 d, 0x03 d 0x03 for d + 9) and
// double width (0x05); Thai marks are stacked on the character before them.
//
// In the program's sources a colour code is written as an octal escape
// ("\0036\003" white, "\0030" black): an octal escape ends after three
// digits, where a hex escape would swallow the colour digit after it.
#pragma once

#include <cstdint>
#include <string>

#include "screen/run_state.h"  // CurrentFont, DoubleWidth

// NormalFont then BoldFont: 256 glyphs of 20 row bytes each, bit 7 the
// leftmost pixel (generated from the font sources by tools/fontgen).
extern const uint8_t FontTables[2 * 5120];

// One-time preparation of the tables; selects NormalFont, single width.
void PrepareFonts();
// Advance 8 (16 in double width). With cell_mode, x and y are a 1-based
// column and row of the 9x22 grid.
void DrawMarkup(int x, int y, const std::string& text, bool cell_mode);
// Advance 9 (17): each base character fills one 9x22 cell.
void DrawMarkupGrid(int x, int y, const std::string& text, bool cell_mode);
// Glyph c of CurrentFont with its box's top-left at (x, y).
void DrawGlyph(int x, int y, uint8_t c);
