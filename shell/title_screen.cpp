// The title screen shown once at start-up, and the main screen that stays
// behind everything else for the whole run.
#include <string>

#include "platform/platform.h"
#include "screen/keys_colours.h"
#include "screen/markup.h"
#include "screen/run_state.h"
#include "screen/services.h"
#include "screen/tis620.h"
#include "screen/widgets.h"
#include "shell/screens.h"

std::string MakerDepartmentLine() { return Tis("โครงการ Kelvarind"); }
std::string MakerFacultyLine() { return Tis("โปรแกรมฝึกพิมพ์สัมผัสแบบเปิด"); }
std::string MakerInstitutionLine() { return Tis("ทีมงาน Kelvarind"); }
std::string MakerCreditLine() { return Tis("พัฒนาโดย ทีมงาน Kelvarind"); }

namespace {

// Drawn in the shadow colour four times one pixel apart, then in the face
// colour four times 3 pixels up and left: thick strokes with a shadow.
void DrawThickTitle(int x, int y, const std::string& text) {
  SetColour(DarkGrey);
  for (int i = 0; i < 4; ++i) plat::DrawStrokedText(x + 3 + i, y + 3, text);
  SetColour(Yellow);
  for (int i = 0; i < 4; ++i) plat::DrawStrokedText(x + i, y, text);
}

}  // namespace

void ShowTitleScreen(int x, int y) {
  ButtonPressed = 0;
  DrawPanel(x, y, x + 350, y + 250, 1, 3, 2);
  DrawGroupFrame(x + 10, y + 10, x + 338, y + 223, 0, "");

  plat::SetStrokedTextSize(9);
  DrawThickTitle(x + 100, y + 10, "Kelvarind");
  DrawThickTitle(x + 70, y + 40, "Typing Tutor.");
  plat::SetStrokedTextSize(7);
  SetColour(Black);
  plat::DrawStrokedText(x + 112, y + 92, "Version 1.02");
  SetColour(LightCyan);
  plat::DrawStrokedText(x + 110, y + 90, "Version 1.02");

  SetColour(Black);
  DrawMarkup(x + 70, y + 130, Tis("\0030  3 มีนาคม 2538   04:37:40 "), false);
  DrawMarkup(x + 70, y + 150, "\0030  " + MakerDepartmentLine(), false);
  DrawMarkup(x + 70, y + 170, "\0030" + MakerFacultyLine(), false);
  DrawMarkup(x + 75, y + 195, "\0030\x02    " + MakerInstitutionLine(), false);
  // The credit in light cyan under a black copy one pixel right and down.
  DrawEmbossed(x + 19, y + 224, "\0032\x03\x01" + MakerCreditLine(), "\0030\x01" + MakerCreditLine());

  // Any key, or a click anywhere (as Space); it goes no further. The main
  // screen drawn over the whole screen takes the click away.
  plat::RegisterClick(0, 0, plat::MaxX(), plat::MaxY(), {SpaceKey});
  ReadKeyCode(LastKey);
}

void DrawMainScreen() {
  DrawWindow(0, 0, plat::MaxX(), plat::MaxY(), 1, "Kelvarind Typing Tutor 1.02", MessageBlock{});
  if (ThaiKeyboardMode != 0)
    DrawThaiFlag(599, 8);
  else
    DrawEnglishFlag(599, 8);

  // The work area; its frame leaves the drawing colour white for the label.
  DrawFrame(7, 32, 632, 444, 2, 1);
  // The status line stays English in both menu languages.
  DrawEmbossed(20, 450, "Student :", "\0038Student :");
  DrawFrame(100, 450, 270, 471, 1, 1);
  FillBox(101, 451, 269, 470, DarkGrey);
  DrawEmbossed(550, 449, "\0036\003Esc=Menu", "\0038Esc=Menu");
}
