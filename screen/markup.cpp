#include "screen/markup.h"
// Placeholder until the renderer lands.
const uint8_t FontTables[2 * 5120] = {};
void PrepareFonts() {}
void DrawMarkup(int, int, const std::string&, bool) {}
void DrawMarkupGrid(int, int, const std::string&, bool) {}
void DrawGlyph(int, int, uint8_t) {}
bool InMarkSet(uint8_t) { return false; }
bool InToneSet(uint8_t) { return false; }
bool InToneBaseSet(uint8_t) { return false; }
bool InLowerVowelSet(uint8_t) { return false; }
