// The Options menu: sound, the minimum speed, erasing every student, the menu
// highlight colour and the menu language.
#include "shell/options.h"

#include <string>

#include "history/history.h"
#include "menu/menu.h"
#include "platform/platform.h"
#include "screen/keys_colours.h"
#include "screen/markup.h"
#include "screen/run_state.h"
#include "screen/services.h"
#include "screen/tis620.h"
#include "screen/widgets.h"
#include "students/student_files.h"

namespace {

// Wipes only the inside of the frame that SetMinimumSpeed draws at 300,185 to 355,205, so the old
// digits go and the border stays.
void DrawSpeedValue() {
  FillBox(301, 186, 354, 204, DarkGrey);
  DrawMarkup(335, 185, "\0036\x03" + std::to_string(MinimumSpeed), false);
}

// Swatches stand 30 pixels apart, so swatch 14 spans x 520 to 540. Drawing one again also undoes
// what MarkSwatch did to it.
void DrawSwatch(int c) {
  FillBox(100 + 30 * c, 200, 120 + 30 * c, 220, c);
  DrawFrame(97 + 30 * c, 197, 123 + 30 * c, 223, 2, 0);
}

// A click on swatch i is the arrows that take the mark there from swatch
// `chosen` the short way round, and Enter.
void RegisterSwatchClicks(int chosen) {
  // The row is a ring of 15, so no swatch is more than 7 arrows away. With 13 chosen, swatch 2
  // gives (2 - 13 + 15) % 15 = 4, four rights through 14, 0 and 1; with 2 chosen, swatch 13 gives
  // 11, so 15 - 11 = 4 lefts. The chosen swatch itself gets Enter alone. The counts hold for one
  // `chosen` only, so they are registered again after every move.
  for (int i = 0; i <= 14; ++i) {
    const int right = (i - chosen + 15) % 15;
    const bool go_right = right <= 7;
    plat::ClickKeys keys;
    for (int k = 0; k < (go_right ? right : 15 - right); ++k) keys.keys[keys.count++] = go_right ? RightKey : LeftKey;
    keys.keys[keys.count++] = EnterKey;
    const int x = 100 + 30 * i;
    plat::RegisterClick(x - 3, 197, x + 23, 223, keys);
  }
}

// The chosen swatch sinks and gets a light grey rim.
void MarkSwatch(int c) {
  const int x = 100 + 30 * c;
  DrawFrame(x - 3, 197, x + 23, 223, 2, 1);
  FillBox(x, 200, x + 20, 220, LightGrey);
  FillBox(x + 1, 201, x + 19, 219, c);
}

}  // namespace

void ToggleSound() {
  CloseMenu();
  SoundOn = SoundOn != 0 ? 0 : 1;
  // Not tested against SoundOn, unlike the other beeps here, so it is also called when the sound
  // has just been switched off.
  Beep(500, 100);
  UpdateSoundCaption();
}

void SetMinimumSpeed() {
  CloseMenu();
  // The arrows change MinimumSpeed itself, so Esc needs this copy to go back to. The value lasts
  // for this run only: ReadSettings sets it to StartMinimumSpeed and WriteSettings does not store
  // it.
  const int16_t restore = MinimumSpeed;
  DrawWindow(150, 110, 460, 295, 1, "  " + MenuCaption(CurrentMenu, 2), MessageBlock{});

  SetColour(Black);
  ButtonPressed = 0;
  DrawFootButtons();

  DrawEmbossed(180, 265, "\0036\x03" + Tis(" ยกเลิก    ตกลง"), "\0038" + Tis(" ยกเลิก    ตกลง"));
  DrawEmbossed(334, 263, "\0036\x03-       +", "\0038-       +");
  DrawEmbossed(200, 145, "\0036\x03" + Tis(" กำหนดความเร็วในการพิมพ์ต่ำสุด"), "\0038" + Tis(" กำหนดความเร็วในการพิมพ์ต่ำสุด"));

  DrawFrame(165, 170, 443, 220, 0, 0);
  DrawEmbossed(210, 184, "\0036\x03" + Tis(" ความเร็ว :         WPM"), "\0038" + Tis(" ความเร็ว :         WPM"));
  DrawFrame(300, 185, 355, 205, 1, 1);
  DrawSpeedValue();

  for (;;) {
    const uint8_t code = ReadKeyCodeUntil({KeyEnter, KeyEsc, KeyUp, KeyDown});
    SetColour(Black);
    if (code == KeyUp || code == KeyDown) {
      const bool raise = code == KeyUp;
      PressFootButton(code, true);
      if (raise && MinimumSpeed < MinimumSpeedHigh) {
        ++MinimumSpeed;
      } else if (!raise && MinimumSpeed > MinimumSpeedLow) {
        --MinimumSpeed;
      } else if (SoundOn != 0) {
        Beep(1000, 100);
      }
      DrawSpeedValue();
      continue;
    }
    if (code == KeyEsc) MinimumSpeed = restore;
    PressFootButton(code, true);
    break;
  }
  FillBox(145, 105, 465, 300, LightGrey);
}

void DeleteAllData() {
  CloseMenu();
  // Record 0 is the data file's header, whose Status is the number of the next record to write; 1
  // means no student was ever added. Deletions do not lower it, so a file with only deleted
  // students still gets the question.
  ReadStudentRecord(0);
  if (StudentBuffer.Status == StatusActive) {
    ShowWarning(140, 170, Message(Tis("   ไม่สามารถลบข้อมูลได้"), Tis("          เนื่องจากยังไม่มีข้อมูลในไฟล์ข้อมูล")));
    return;
  }
  const std::string title = (MenuLanguage == ThaiMenus ? "   " : "") + MenuCaption(CurrentMenu, 3);
  if (SoundOn != 0) Beep(1000, 200);
  if (!ConfirmBox(210, 150, title, Message(Tis("     คุณต้องการลบข้อมูลในไฟล์"), "?"))) return;
  CurrentStudentName.clear();
  // Blanks the student name in the main screen's status line, since that student is about to be
  // erased.
  FillBox(101, 451, 269, 470, DarkGrey);
  CreateStudentFiles();
  EraseHistory();
}

void ChooseMenuColour() {
  CloseMenu();
  const uint8_t restore = MenuColour;
  DrawWindow(90, 150, 550, 275, 1, MenuCaption(CurrentMenu, 4), MessageBlock{});
  for (int i = 0; i <= 14; ++i) DrawSwatch(i);
  // A colour above 14 has no swatch, so the mark starts at 0.
  int c = MenuColour <= 14 ? MenuColour : 0;
  MarkSwatch(c);
  RegisterSwatchClicks(c);
  DrawFrame(217, 233, 423, 263, 2, 0);
  DrawFrame(221, 237, 419, 259, 2, 1);
  FillBox(222, 238, 418, 258, c);

  // The plain one-byte read: an extended key gives 0 first, then its code.
  for (;;) {
    uint8_t code;
    do {
      code = plat::ReadKey();
    } while (code != KeyEnter && code != KeyEsc && code != KeyLeft && code != KeyRight);
    if (code == KeyEnter) break;
    if (code == KeyEsc) {
      MenuColour = restore;
      break;
    }
    // The old swatch is redrawn raised before c moves on; afterwards its number would be lost and
    // two swatches would look chosen.
    DrawSwatch(c);
    c = code == KeyLeft ? (c == 0 ? 14 : c - 1) : (c == 14 ? 0 : c + 1);
    MenuColour = static_cast<uint8_t>(c);
    MarkSwatch(c);
    RegisterSwatchClicks(c);
    FillBox(222, 238, 418, 258, c);
  }
  FillBox(90, 150, 550, 275, LightGrey);
}

void ToggleMenuLanguage() {
  CloseMenu();
  MenuLanguage = MenuLanguage == ThaiMenus ? EnglishMenus : ThaiMenus;
  if (SoundOn != 0) Beep(500, 100);
  // The language must be switched before the bar and the sound caption are drawn again.
  DrawMenuBar();
  UpdateSoundCaption();
}
