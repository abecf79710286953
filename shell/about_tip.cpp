// The About box and the tip of the day, two small boxes of the Other menu.
#include <string>

#include "menu/menu.h"
#include "platform/platform.h"
#include "screen/keys_colours.h"
#include "screen/markup.h"
#include "screen/run_state.h"
#include "screen/services.h"
#include "screen/tis620.h"
#include "screen/widgets.h"
#include "shell/screens.h"

namespace {

constexpr int TipCount = 25;
constexpr const char* TipFile = "TIP.DAT";

bool IsTipMarker(const std::string& line) { return line == "[TIP]"; }

// Black text with a white rim at its upper left: a white copy, then the
// black copy one pixel right and down.
void DrawEngraved(int x, int y, const std::string& text, bool bold) {
  const std::string open = bold ? "\x02" : "";
  const std::string close = bold ? "\x01" : "";
  DrawEmbossed(x, y, open + "\0036\x03" + text + close, open + "\0030" + text + close);
}

}  // namespace

void ShowAbout(int x, int y) {
  CloseMenu();
  const std::string title = (MenuLanguage == ThaiMenus ? "    " : "") + MenuCaption(CurrentMenu, 1);
  DrawWindow(x, y, x + 350, y + 250, 5, title, MessageBlock{});
  DrawSmiley(x + 27, y + 53);

  DrawEngraved(x + 75, y + 40, "  Kelvarind Typing Tutor   ", false);
  DrawEngraved(x + 75, y + 60, "      Version  1.02", false);
  DrawEngraved(x + 75, y + 80, " 3 March 1995   04:37:40 ", false);
  DrawEngraved(x + 75, y + 125, MakerDepartmentLine(), false);
  DrawEngraved(x + 75, y + 145, MakerFacultyLine(), false);
  DrawEngraved(x + 75, y + 170, MakerInstitutionLine(), true);
  DrawEngraved(x + 15, y + 205, MakerCreditLine(), false);
  DrawEngraved(x + 15, y + 225, Tis("ซอฟต์แวร์เสรี สัญญาอนุญาต MIT"), false);

  ButtonPressed = 0;
  DrawEtchedHLine(x + 15, y + 200, 319);
  ReadKeyCode(LastKey);
  FillBox(x, y, x + 350, y + 250, LightGrey);
}

void ShowTipOfTheDay() {
  // Counted beyond the byte, so that a damaged 255 in KLtt.ini starts again
  // at tip 1 instead of wrapping to a tip 0 that does not exist.
  const int next = TipNumber + 1;
  TipNumber = static_cast<uint8_t>(next > TipCount ? 1 : next);

  plat::TextFile file;
  plat::OpenTextFile(file, TipFile);
  std::string line;
  // A file that ends before the wanted tip shows an empty page.
  bool found = false;
  for (int markers = 0; !found && plat::ReadTextLine(file, line);) {
    if (IsTipMarker(line) && ++markers == TipNumber) found = true;
  }

  const std::string title = (MenuLanguage == ThaiMenus ? "  " : "") + MenuCaption(OtherMenu, 2);
  DrawWindow(140, 100, 500, 350, 1, title, MessageBlock{});
  DrawFrame(150, 135, 490, 300, 2, 0);
  FillBox(155, 140, 485, 295, Black);
  FillBox(156, 141, 484, 294, White);
  SetColour(Black);
  const std::string ok = Tis("  ตกลง  ");
  DrawClickableButton(285, 315, ok, 10, EnterKey);  // any key closes the tip

  // Nothing limits a tip's length: an eighth line is drawn below the page.
  for (int d = 0; found && plat::ReadTextLine(file, line) && !IsTipMarker(line); d += 22) {
    DrawMarkup(160, 145 + d, line, false);
  }
  plat::CloseTextFile(file);

  ReadKeyCode(LastKey);
  ButtonPressed = 1;
  DrawButton(285, 315, ok, 10);
  plat::Delay(150);
  FillBox(140, 100, 500, 350, LightGrey);
}
