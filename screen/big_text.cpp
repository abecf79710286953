#include "screen/big_text.h"
void LoadBigFonts() {}
void DrawBigText(int, int, const std::string&) {}
void DrawBigGlyph(int, int, uint8_t) {}
