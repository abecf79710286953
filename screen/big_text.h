// Lesson headings in the two big 18x24 Thai fonts read from Font1.Big and
// Font2.Big.
#pragma once

#include <cstdint>
#include <string>

#include "screen/run_state.h"  // CurrentBigFont

constexpr int BigFontFileSize = 12096;  // 224 glyphs of 54 bytes

// Reads both files (checked); a missing or short file stops the program.
void LoadBigFonts();
// A leading 0x11 makes (x, y) pixels; otherwise they are a 1-based column
// and row of the 18x36 grid, 10 pixels down.
void DrawBigText(int x, int y, const std::string& text);
void DrawBigGlyph(int x, int y, uint8_t c);
