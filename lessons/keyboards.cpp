// The on-screen keyboards: every key drawn from one table addressed by its
// PC scan code, so that the key just struck can be flashed on the picture.
#include "lessons/keyboards.h"

#include <string>

#include "platform/platform.h"
#include "screen/keys_colours.h"
#include "screen/markup.h"
#include "screen/services.h"
#include "screen/tis620.h"
#include "screen/widgets.h"

namespace {

// A character key: its panel (relative to the base point) and its legends,
// upper (shifted) and lower (unshifted), as UTF-8 turned into TIS-620 when
// drawn. On the English keyboard the letter keys are buttons instead.
struct CharacterKey {
  int scan;
  int x1, y1, x2, y2;
  const char* thai_upper;
  int thai_upper_x, thai_upper_y;
  const char* thai_lower;
  int thai_lower_x, thai_lower_y;
  const char* english_upper;  // nullptr: the key is a button (or Z: one legend)
  int english_upper_x, english_upper_y;
  const char* english_lower;
  int english_lower_x, english_lower_y;
  const char* english_button;  // the caption of a letter key's button
};

// U+00DE stands for the byte 0xDE: a blank base that carries the two marks of
// the 7 key's upper legend.
constexpr CharacterKey CharacterKeys[] = {
    {41, 15, 45, 44, 79, "~", 27, 43, "`", 27, 60, "~", 27, 43, "`", 27, 60, nullptr},
    {2, 48, 45, 77, 79, ",", 54, 43, "  ล", 50, 58, "!", 54, 43, "  1", 50, 58, nullptr},
    {3, 81, 45, 110, 79, "๑", 86, 43, "  /", 82, 58, "@", 86, 43, "  2", 82, 58, nullptr},
    {4, 114, 45, 143, 79, "๒", 120, 43, "  -", 114, 58, "#", 120, 43, "  3", 114, 58, nullptr},
    {5, 147, 45, 176, 79, "๓", 153, 43, "  ภ", 148, 58, "$", 153, 43, "  4", 148, 58, nullptr},
    {6, 180, 45, 209, 79, "๔", 185, 43, "  ถ", 180, 58, "%", 185, 43, "  5", 180, 58, nullptr},
    {7, 213, 45, 242, 79, "ู", 225, 35, "ุ", 235, 52, "^", 220, 45, "6", 230, 58, nullptr},
    {8, 246, 45, 275, 79, "\u00DEั้", 252, 50, "ึ", 270, 65, "&", 252, 43, "7", 262, 58, nullptr},
    {9, 279, 45, 308, 79, "๕", 285, 43, "  ค", 280, 58, "*", 285, 43, "  8", 280, 58, nullptr},
    {10, 312, 45, 341, 79, "๖", 317, 43, "  ต", 313, 58, "(", 317, 43, "  9", 313, 58, nullptr},
    {11, 345, 45, 374, 79, "๗", 351, 43, "  จ", 346, 58, ")", 351, 43, "  0", 346, 58, nullptr},
    {12, 378, 45, 407, 79, "๘", 384, 43, "  ข", 380, 58, "_", 384, 43, "  -", 380, 58, nullptr},
    {13, 411, 45, 440, 79, "๙  ", 418, 43, "  ช", 412, 58, "+  ", 418, 43, "  =", 412, 58, nullptr},
    {16, 64, 82, 93, 116, "๐", 69, 80, "ๆ", 80, 95, nullptr, 0, 0, nullptr, 0, 0, " Q "},
    {17, 97, 82, 126, 116, "\"", 102, 80, "ไ", 113, 95, nullptr, 0, 0, nullptr, 0, 0, " W "},
    {18, 130, 82, 159, 116, "ฎ", 136, 80, "ำ", 146, 95, nullptr, 0, 0, nullptr, 0, 0, " E "},
    {19, 163, 82, 192, 116, "ฑ", 169, 80, "พ", 180, 95, nullptr, 0, 0, nullptr, 0, 0, " R "},
    {20, 196, 82, 225, 116, "ธ", 202, 80, "ะ", 212, 95, nullptr, 0, 0, nullptr, 0, 0, " T "},
    {21, 229, 82, 258, 116, "ํ", 242, 85, "ั", 252, 98, nullptr, 0, 0, nullptr, 0, 0, " Y "},
    {22, 262, 82, 291, 116, "๊", 277, 90, "ี", 285, 100, nullptr, 0, 0, nullptr, 0, 0, " U "},
    {23, 295, 82, 324, 116, "ณ", 301, 80, "ร", 312, 95, nullptr, 0, 0, nullptr, 0, 0, " I "},
    {24, 328, 82, 357, 116, "ฯ", 334, 80, "น", 345, 95, nullptr, 0, 0, nullptr, 0, 0, " O "},
    {25, 361, 82, 390, 116, "ญ", 367, 80, "ย", 378, 95, nullptr, 0, 0, nullptr, 0, 0, " P "},
    {26, 394, 82, 423, 116, "ฐ", 400, 80, "บ", 410, 95, "{", 399, 80, "[", 412, 95, nullptr},
    {27, 427, 82, 456, 116, ",", 433, 80, "ล", 443, 95, "}", 435, 80, "]", 445, 95, nullptr},
    {43, 460, 82, 505, 116, "|", 470, 80, "\\", 490, 95, "|", 470, 80, "\\", 490, 95, nullptr},
    {30, 72, 119, 101, 153, "ฤ", 77, 116, "ฟ", 88, 132, nullptr, 0, 0, nullptr, 0, 0, " A "},
    {31, 105, 119, 134, 153, "ฆ", 111, 116, "ห", 121, 132, nullptr, 0, 0, nullptr, 0, 0, " S "},
    {32, 138, 119, 167, 153, "ฏ", 144, 116, "ก", 154, 132, nullptr, 0, 0, nullptr, 0, 0, " D "},
    {33, 171, 119, 200, 153, "โ", 177, 120, "ด", 187, 132, nullptr, 0, 0, nullptr, 0, 0, " F "},
    {34, 204, 119, 233, 153, "ฌ", 210, 116, "เ", 220, 132, nullptr, 0, 0, nullptr, 0, 0, " G "},
    {35, 237, 119, 266, 153, "็", 250, 124, "้", 260, 140, nullptr, 0, 0, nullptr, 0, 0, " H "},
    {36, 270, 119, 299, 153, "๋", 282, 124, "่", 292, 140, nullptr, 0, 0, nullptr, 0, 0, " J "},
    {37, 303, 119, 332, 153, "ษ", 309, 116, "า", 319, 132, nullptr, 0, 0, nullptr, 0, 0, " K "},
    {38, 336, 119, 365, 153, "ศ", 341, 116, "ส", 352, 132, nullptr, 0, 0, nullptr, 0, 0, " L "},
    {39, 369, 119, 398, 153, "ซ", 375, 116, "ว", 385, 132, ":", 375, 117, ";", 385, 130, nullptr},
    {40, 402, 119, 432, 153, ".", 408, 116, "ง", 418, 132, "\"", 408, 120, "'", 418, 133, nullptr},
    {44, 88, 156, 118, 190, "(", 93, 153, "ผ", 105, 168, "Z", 100, 161, nullptr, 0, 0, nullptr},
    {45, 122, 156, 151, 190, ")", 128, 153, "ป", 138, 168, nullptr, 0, 0, nullptr, 0, 0, " X "},
    {46, 155, 156, 184, 190, "ฉ", 161, 153, "แ", 171, 168, nullptr, 0, 0, nullptr, 0, 0, " C "},
    {47, 188, 156, 217, 190, "ฮ", 194, 153, "อ", 204, 168, nullptr, 0, 0, nullptr, 0, 0, " V "},
    {48, 221, 156, 250, 190, "ฺ", 235, 150, "ิ", 245, 174, nullptr, 0, 0, nullptr, 0, 0, " B "},
    {49, 254, 156, 283, 190, "์", 268, 162, "ื", 278, 174, nullptr, 0, 0, nullptr, 0, 0, " N "},
    {50, 287, 156, 316, 190, "?", 293, 153, "ท", 303, 168, nullptr, 0, 0, nullptr, 0, 0, " M "},
    {51, 320, 156, 349, 190, "ฒ", 326, 153, "ม", 336, 168, "<", 325, 153, ",", 335, 165, nullptr},
    {52, 353, 156, 382, 190, "ฬ", 359, 153, "ใ", 369, 168, ">", 360, 153, ".", 368, 165, nullptr},
    {53, 386, 156, 416, 190, "ฦ", 392, 154, "ฝ", 402, 168, "?", 392, 154, "/", 402, 167, nullptr},
};

// The keys drawn as buttons on both keyboards. Ctrl and Alt have two buttons
// each; the right Shift and all four Ctrl and Alt buttons move one pixel
// right in the pressed pass.
struct SpecialKey {
  int scan;
  const char* caption;
  int x, y;
  bool shifts;
};

constexpr SpecialKey SpecialKeys[] = {
    {14, "  \x82\x95   ", 444, 45, false},
    {15, " Tab ", 15, 82, false},
    {58, " Caps ", 15, 119, false},
    {28, " Enter  ", 436, 119, false},
    {42, " Shift  ", 15, 156, false},
    {54, "  Shift   ", 420, 156, true},
    {29, " Ctrl ", 15, 193, true},
    {29, " Ctrl ", 452, 193, true},
    {56, " Alt ", 96, 193, true},
    {56, " Alt ", 379, 193, true},
    {57, "                            ", 145, 193, false},
};

const CharacterKey* FindCharacterKey(int scan) {
  for (const CharacterKey& key : CharacterKeys) {
    if (key.scan == scan) return &key;
  }
  return nullptr;
}

void DrawLegend(const char* utf8, int x, int y) { DrawMarkup(x, y, Tis(utf8), false); }

// One pass over the key: s is 1 in the pressed pass, 0 in the normal one.
void DrawKeyPass(int scan, int x, int y, int s, bool thai) {
  if (const CharacterKey* key = FindCharacterKey(scan)) {
    if (!thai && key->english_button != nullptr) {
      DrawButton(x + key->x1, y + key->y1, key->english_button, 20);
      return;
    }
    DrawPanel(x + key->x1, y + key->y1, x + key->x2, y + key->y2, 1, 2, 5);
    if (thai) {
      DrawLegend(key->thai_upper, x + key->thai_upper_x + s, y + key->thai_upper_y + s);
      DrawLegend(key->thai_lower, x + key->thai_lower_x + s, y + key->thai_lower_y + s);
    } else {
      DrawLegend(key->english_upper, x + key->english_upper_x + s, y + key->english_upper_y + s);
      if (key->english_lower != nullptr) {
        DrawLegend(key->english_lower, x + key->english_lower_x + s, y + key->english_lower_y + s);
      }
    }
    return;
  }
  for (const SpecialKey& key : SpecialKeys) {
    if (key.scan != scan) continue;
    DrawButton(x + key.x + (key.shifts ? s : 0), y + key.y, key.caption, 20);
  }
}

// Pressed for delay_ms, then normal for delay_ms. ButtonPressed is set once:
// the key's first drawing call consumes it, so of two Ctrl or Alt buttons
// only the left one looks pressed. A scan code without a key draws nothing
// and still waits twice.
void DrawKey(int scan, int x, int y, int delay_ms, bool thai) {
  SetColour(Black);
  ButtonPressed = 1;
  DrawKeyPass(scan, x, y, 1, thai);
  if (delay_ms > 0) plat::Delay(delay_ms);
  ButtonPressed = 0;
  DrawKeyPass(scan, x, y, 0, thai);
  if (delay_ms > 0) plat::Delay(delay_ms);
}

}  // namespace

void DrawThaiKey(int scan, int x, int y, int delay_ms) { DrawKey(scan, x, y, delay_ms, true); }
void DrawEnglishKey(int scan, int x, int y, int delay_ms) { DrawKey(scan, x, y, delay_ms, false); }

void ShowFingerChart(int x, int y) {
  plat::SavedImage saved;
  plat::GetImage(x, y + 145, 600, 450, saved);

  FillBox(x + 40, y + 160, x + 420, y + 210, Black);
  FillBox(x + 41, y + 161, x + 419, y + 209, Yellow);
  SetColour(Black);
  plat::Line(x + 40, y + 185, x + 420, y + 185);

  SetColour(Blue);
  DrawMarkup(x + 40, y + 162, Tis("    ก้อย นาง กลาง  ชี้           ชี้  กลาง นาง ก้อย"), false);
  DrawMarkup(x + 40, y + 187, Tis("       มือซ้าย        แป้นเหย้า        มือขวา     "), false);
  SetColour(LightRed);
  DrawMarkup(x + 80, y + 143, "\x80   \x80   \x80    \x80           \x80   \x80   \x80   \x80", false);

  // The key stays in the buffer for the page that called the chart. After
  // the window closed the keys are Esc, so this wait always ends. The polls
  // sleep until a key comes (plat::KeyAvailable).
  while (!plat::KeyAvailable() && !plat::QuitRequested()) {
  }

  plat::PutImage(x, y + 145, saved);
  plat::FreeImage(saved);
  SetColour(Black);
}
