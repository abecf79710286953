// Bevelled panels, buttons, frames and windows, the warning and confirmation
// boxes and the three badges. Each call draws and returns; the only state is
// the one-shot ButtonPressed and the graphics layer's colours.
#include "screen/widgets.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <initializer_list>

#include "platform/platform.h"
#include "screen/keys_colours.h"
#include "screen/markup.h"
#include "screen/services.h"
#include "screen/tis620.h"

// Face, light edge and dark edge of each panel style (index 0 unused).
const std::array<PanelColours, 9> PanelStyles = {
    {{0, 0, 0}, {2, 10, 0}, {3, 11, 8}, {4, 12, 0}, {5, 13, 0}, {7, 15, 8}, {1, 9, 0}, {0, 7, 0}, {15, 15, 8}}};

namespace {

MessageBlock last_window_lines;  // what DrawWindow showed last

int TextWidth(const std::string& text) { return 8 * static_cast<int>(text.size()); }

// The bottom-right corner of the face of a button at (x, y): as wide as its
// caption in bytes, 14 pixels high and extra_height more.
plat::Point ButtonCorner(int x, int y, const std::string& caption, int extra_height) {
  return {x + TextWidth(caption) + 5, y + extra_height + 14};
}

void Polygon(std::initializer_list<plat::Point> points, int fill_colour) {
  plat::SetFillColour(fill_colour);
  plat::FillPolygon(points.begin(), static_cast<int>(points.size()));
}

// The face and the two bevel edges of a panel or button, each outlined in the
// current drawing colour.
void DrawBevel(int x1, int y1, int x2, int y2, int w, int face, int light, int dark) {
  Polygon({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}, face);
  Polygon({{x1, y1}, {x2, y1}, {x2 - w, y1 + w}, {x1 + w, y1 + w}, {x1 + w, y2 - w}, {x1, y2}}, light);
  Polygon({{x1, y2}, {x1 + w, y2 - w}, {x2 - w, y2 - w}, {x2 - w, y1 + w}, {x2, y1}, {x2, y2}}, dark);
}

void ColouredLine(int x1, int y1, int x2, int y2, int colour) {
  SetColour(colour);
  plat::Line(x1, y1, x2, y2);
}

void BlackRectangle(int x1, int y1, int x2, int y2) {
  SetColour(Black);
  plat::Rectangle(x1, y1, x2, y2);
}

// The caption of the OK button of the warning and confirmation boxes; it is
// Thai in both languages.
const std::string& OkCaption() {
  static const std::string caption = Tis("  ตกลง  ");
  return caption;
}

const std::string& CancelCaption() {
  static const std::string caption = Tis(" ยกเลิก ");
  return caption;
}

// The hot keys of the confirmation's buttons ("9" for OK, "p" for Cancel),
// which answer at once.
constexpr plat::PcKey OkKey = {'9', 10};
constexpr plat::PcKey CancelKey = {'p', 25};

}  // namespace

void FillBox(int x1, int y1, int x2, int y2, int colour) {
  plat::SetFillColour(colour);
  plat::Bar(x1, y1, x2, y2);
}

void DrawEmbossed(int x, int y, const std::string& rim, const std::string& text) {
  DrawMarkup(x, y, rim, false);
  DrawMarkup(x + 1, y + 1, text, false);
}

void DrawPanel(int x1, int y1, int x2, int y2, int outline, int bevel, int style) {
  SetColour(Black);
  if (outline == 1) plat::Rectangle(x1 - 1, y1 - 1, x2 + 1, y2);
  if (style < 1 || style > 8) style = 5;
  const PanelColours& colours = PanelStyles[style];
  int light = colours.light, dark = colours.dark;
  if (ButtonPressed) std::swap(light, dark);
  DrawBevel(x1, y1, x2, y2, bevel, colours.face, light, dark);
  ButtonPressed = 0;
}

void DrawButton(int x, int y, const std::string& caption, int extra_height) {
  const auto [x2, y2] = ButtonCorner(x, y, caption, extra_height);
  const int drop = extra_height / 2;

  // The outline is black; the remembered colour outlines the bevel.
  const int colour = plat::GetDrawColour();
  BlackRectangle(x - 1, y - 1, x2 + 1, y2);
  SetColour(colour);

  const int light = ButtonPressed ? 8 : 15;
  const int dark = ButtonPressed ? 15 : 8;
  DrawBevel(x, y, x2, y2, 2, 7, light, dark);

  SetColour(Black);
  if (ButtonPressed)
    DrawMarkup(x + 5, y + drop - 2, caption, false);
  else
    DrawMarkup(x + 4, y + drop - 3, caption, false);
  ButtonPressed = 0;
}

void DrawFrame(int x1, int y1, int x2, int y2, int kind, int sunken) {
  const int dark = kind == 1 ? 0 : 8;
  const int top_left = sunken ? dark : 15;
  const int bottom_right = sunken ? 15 : dark;
  ColouredLine(x1, y1, x2, y1, top_left);
  ColouredLine(x1, y1, x1, y2, top_left);
  ColouredLine(x2, y1, x2, y2, bottom_right);
  ColouredLine(x1, y2, x2, y2, bottom_right);
}

void DrawEtchedHLine(int x, int y, int length) {
  const int first = ButtonPressed ? 0 : 15;
  ColouredLine(x, y, x + length, y, first);
  ColouredLine(x, y + 1, x + length, y + 1, 15 - first);
}

void DrawEtchedVLine(int x, int y, int length) {
  const int first = ButtonPressed ? 0 : 15;
  ColouredLine(x, y, x, y + length, first);
  ColouredLine(x + 1, y, x + 1, y + length, 15 - first);
}

void DrawGroupFrame(int x1, int y1, int x2, int y2, int caption_colour, const std::string& caption) {
  // Every etched line of the frame is drawn pressed: an engraved groove.
  ButtonPressed = 1;
  const int c = TextWidth(caption) + 5;
  const int w = x2 - x1, h = y2 - y1;
  DrawEtchedVLine(x1, y1, h);
  DrawEtchedVLine(x2, y1, h);
  DrawEtchedHLine(x1, y2, w);
  if (caption.empty()) {
    DrawEtchedHLine(x1, y1, w);
  } else {
    DrawEtchedHLine(x1, y1, 10);
    DrawEtchedHLine(x1 + c + 15, y1, w - c - 15);
  }
  SetColour(caption_colour);
  DrawMarkup(x1 + 15, y1 - 10, caption, false);

  // Where the grooves cross, the corners are mended pixel by pixel.
  plat::PutPixel(x1, y1 + 1, 0);
  plat::PutPixel(x2 + 1, y1, 0);
  plat::PutPixel(x1 + 1, y2, 15);
  plat::PutPixel(x1, y2 + 1, 0);
  plat::PutPixel(x2 + 1, y2 + 1, 15);
  SetColour(Black);
}

const MessageBlock& LastWindowLines() { return last_window_lines; }

void DrawWindow(int x1, int y1, int x2, int y2, int title_colour, const std::string& title, const MessageBlock& lines) {
  // Corners in any order; never smaller than 200 x 100, growing right and down.
  x1 = std::abs(x1);
  y1 = std::abs(y1);
  x2 = std::abs(x2);
  y2 = std::abs(y2);
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  if (x2 - x1 < 200) x2 = x1 + 200;
  if (y2 - y1 < 100) y2 = y1 + 100;

  const std::string shown_title = title.empty() ? std::string("Untitled") : title;
  // Counts bytes, so control bytes and Thai marks shift the text left.
  auto centre_x = [&](const std::string& s) { return (x1 + x2) / 2 - TextWidth(s) / 2; };

  ButtonPressed = 0;
  FillBox(x1, y1, x2, y2, Black);
  DrawPanel(x1 + 1, y1 + 1, x2 - 1, y2, 1, 2, 5);

  // The title strip: a sunken panel filled with the title colour.
  ButtonPressed = 1;
  DrawPanel(x1 + 7, y1 + 6, x2 - 7, y1 + 29, 0, 1, 5);
  FillBox(x1 + 9, y1 + 7, x2 - 9, y1 + 27, title_colour);

  // The close box has no key of its own; a click on it is Esc.
  DrawPanel(x1 + 9, y1 + 8, x1 + 29, y1 + 27, 1, 1, 5);
  FillBox(x1 + 15, y1 + 16, x1 + 24, y1 + 18, DarkGrey);
  FillBox(x1 + 14, y1 + 15, x1 + 23, y1 + 17, Black);
  FillBox(x1 + 15, y1 + 16, x1 + 22, y1 + 16, White);

  SetColour(White);
  DrawMarkup(centre_x(shown_title), y1 + 7, shown_title, false);

  // Black message text with a white rim up and left.
  SetColour(White);
  last_window_lines = lines;
  if (!lines[0].empty()) DrawMarkup(centre_x(lines[0]), y1 + 36, lines[0], false);
  if (!lines[1].empty()) DrawMarkup(centre_x(lines[1]), y1 + 56, lines[1], false);
  SetColour(Black);
  if (!lines[0].empty()) DrawMarkup(centre_x(lines[0]) + 1, y1 + 37, lines[0], false);
  if (!lines[1].empty()) DrawMarkup(centre_x(lines[1]) + 1, y1 + 57, lines[1], false);

  // Registered last: the fills above dropped whatever the window covers.
  plat::RegisterClick(x1 + 8, y1 + 7, x1 + 30, y1 + 28, {EscKey});
}

void ShowWarning(int x, int y, const MessageBlock& lines) {
  if (SoundOn) Beep(1000, 100);
  const std::string title = MenuLanguage == ThaiMenus ? Tis("\x02  คำเตือน\x01") : std::string("Warning");
  DrawWindow(x, y, x + 350, y + 130, 4, title, lines);
  DrawFrame(x + 8, y + 33, x + 342, y + 123, 2, 1);
  SetColour(Black);
  DrawClickableButton(x + 135, y + 90, OkCaption(), 10, EnterKey);

  uint8_t code = 0;
  ReadKeyCode(code);  // any key closes the box

  ButtonPressed = 1;
  DrawButton(x + 135, y + 90, OkCaption(), 10);
  plat::Delay(150);
  FillBox(x, y, x + 350, y + 130, LightGrey);
}

bool ConfirmBox(int x, int y, const std::string& title, const MessageBlock& lines) {
  plat::SavedImage under;
  plat::GetImage(x - 10, y - 10, x + 210, y + 135, under);

  DrawWindow(x, y, x + 200, y + 130, 4, title, lines);
  DrawFrame(x + 8, y + 33, x + 192, y + 123, 2, 1);
  SetColour(Black);
  DrawClickableButton(x + 25, y + 90, OkCaption(), 10, OkKey);
  DrawClickableButton(x + 110, y + 90, CancelCaption(), 10, CancelKey);
  // The hot letters in bold: the first text leaves BoldFont selected for the
  // second, which switches back.
  DrawMarkup(x + 45, y + 92, Tis("\x02ต"), false);
  DrawMarkup(x + 122, y + 92, Tis("ย\x01"), false);
  BlackRectangle(x + 25, y + 90, x + 94, y + 113);

  enum Selection { None, Ok, Cancel };
  Selection selection = Ok;
  bool answer = true;
  for (;;) {
    uint8_t code = 0;
    ReadKeyCode(code);  // compared without KeyExtended: "K" and "M" act as arrows
    if (code != KeyEnter && code != KeyEsc && code != '9' && code != KeyLeft && code != KeyRight && code != 'p')
      continue;
    if (code == KeyLeft) selection = Ok;
    if (code == KeyRight) selection = Cancel;
    if (code == KeyEsc) {
      selection = None;
      answer = false;
    }
    if (code == '9') {  // "9", the key of the Thai letter on OK
      answer = true;
      selection = Ok;
    }
    if (code == 'p') {  // "p", the key of the Thai letter on Cancel
      answer = false;
      selection = Cancel;
    }
    if (selection == Ok) {
      FillBox(x + 108, y + 88, x + 181, y + 115, LightGrey);
      SetColour(Black);
      DrawClickableButton(x + 110, y + 90, CancelCaption(), 10, CancelKey);
      DrawMarkup(x + 122, y + 92, Tis("\x02ย\x01"), false);
      BlackRectangle(x + 25, y + 90, x + 94, y + 113);
      answer = true;
    } else if (selection == Cancel) {
      FillBox(x + 23, y + 88, x + 96, y + 115, LightGrey);
      SetColour(Black);
      DrawClickableButton(x + 25, y + 90, OkCaption(), 10, OkKey);
      DrawMarkup(x + 45, y + 92, Tis("\x02ต\x01"), false);
      BlackRectangle(x + 110, y + 90, x + 179, y + 113);
      answer = false;
    }
    if (code == KeyEnter || code == KeyEsc || code == '9' || code == 'p') break;
  }

  // After Esc no button is drawn, so the pressed look stays asked for.
  ButtonPressed = 1;
  SetColour(Black);
  if (selection == Ok)
    DrawButton(x + 25, y + 90, OkCaption(), 10);
  else if (selection == Cancel)
    DrawButton(x + 110, y + 90, CancelCaption(), 10);
  plat::Delay(500);

  plat::PutImage(x - 10, y - 10, under);
  plat::FreeImage(under);
  return answer;
}

void DrawThaiFlag(int x, int y) {
  SetColour(Black);
  ButtonPressed = 0;
  DrawPanel(x, y, x + 30, y + 19, 1, 1, 5);
  FillBox(x + 5, y + 3, x + 25, y + 5, LightRed);
  FillBox(x + 5, y + 6, x + 25, y + 7, White);
  FillBox(x + 5, y + 8, x + 25, y + 10, Blue);
  FillBox(x + 5, y + 11, x + 25, y + 12, White);
  FillBox(x + 5, y + 13, x + 25, y + 15, LightRed);
}

void DrawEnglishFlag(int x, int y) {
  SetColour(Black);
  ButtonPressed = 0;
  DrawPanel(x, y, x + 30, y + 19, 1, 1, 5);
  for (int i = 1; i <= 13; ++i) ColouredLine(x + 5, y + 2 + i, x + 25, y + 2 + i, i % 2 == 1 ? 12 : 15);
  // The canton: a checkerboard of single pixels.
  for (int i = 1; i <= 7; ++i)
    for (int j = 1; j <= 10; ++j) plat::PutPixel(x + 4 + j, y + 2 + i, (i + j) % 2 == 0 ? 9 : 15);
}

void DrawSmiley(int x, int y) {
  DrawPanel(x - 5, y - 5, x + 25, y + 25, 1, 1, 5);
  SetColour(Black);
  plat::SetFillColour(14);
  plat::PieSlice(x + 10, y + 10, 0, 360, 10);
  // The slice's radius line is painted over in yellow.
  ColouredLine(x + 10, y + 10, x + 19, y + 10, 14);
  SetColour(Black);
  plat::Arc(x + 10, y + 9, 225, 320, 6);
  FillBox(x + 5, y + 7, x + 6, y + 8, Black);
  FillBox(x + 14, y + 7, x + 15, y + 8, Black);
}

void RegisterButtonClick(int x, int y, const std::string& caption, int extra_height, plat::PcKey key) {
  const auto [x2, y2] = ButtonCorner(x, y, caption, extra_height);
  plat::RegisterClick(x - 1, y - 1, x2 + 1, y2, {key});
}

void DrawClickableButton(int x, int y, const std::string& caption, int extra_height, plat::PcKey key) {
  DrawButton(x, y, caption, extra_height);
  RegisterButtonClick(x, y, caption, extra_height, key);
}

namespace {

struct FootButton {
  int x;
  const char* caption;
  plat::PcKey key;  // what a click gives
  uint8_t code;     // the code of that key that presses it
};
constexpr FootButton FootButtons[] = {{176, "  Esc  ", EscKey, KeyEsc},
                                      {241, " Enter ", EnterKey, KeyEnter},
                                      {306, "   \x81   ", DownKey, KeyDown},
                                      {371, "   \x80   ", UpKey, KeyUp}};

}  // namespace

void DrawFootButtons() {
  for (const FootButton& b : FootButtons) DrawClickableButton(b.x, 240, b.caption, 12, b.key);
  DrawFrame(165, 233, 443, 285, 2, 1);
}

void PressFootButton(uint8_t code, bool spring_back) {
  for (const FootButton& b : FootButtons) {
    if (b.code == code) PressButton(b.x, 240, b.caption, 12, 200, spring_back);
  }
}

void PressButton(int x, int y, const std::string& caption, int extra_height, int pause_ms, bool spring_back) {
  SetColour(Black);
  ButtonPressed = 1;
  DrawButton(x, y, caption, extra_height);
  plat::Delay(pause_ms);
  if (spring_back) {
    SetColour(Black);
    DrawButton(x, y, caption, extra_height);
  }
}
