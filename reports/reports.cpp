// The Report menu: the current student's record in one window, and every
// student's record one at a time.
#include "reports/reports.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "menu/menu.h"
#include "platform/platform.h"
#include "screen/keys_colours.h"
#include "screen/markup.h"
#include "screen/run_state.h"
#include "screen/services.h"
#include "screen/tis620.h"
#include "screen/widgets.h"
#include "students/student_files.h"
#include "students/student_screens.h"

namespace {

// The width is a minimum: 12 in width 5 gives three spaces and "12", while a longer number is kept
// whole and pushes the text after it to the right.
std::string RightAligned(long value, int width) {
  char text[32];
  std::snprintf(text, sizeof text, "%*ld", width, value);
  return text;
}

// A button of the overall report pressed for 200 ms.
void PressReportButton(int x, const std::string& caption, bool spring_back) {
  // The row 300 and the width 12 repeat those of the DrawClickableButton calls in
  // ReportAllStudents; x and the caption must match them too, or the pressed button lands beside
  // the drawn one.
  PressButton(x, 300, caption, 12, 200, spring_back);
}

}  // namespace

// Both results are five TIS-620 bytes for lessons up to 99999, so the column after the lesson
// stays in place.
std::string LessonText(int lesson) {
  if (lesson == 0) return Tis(" บทนำ");
  return RightAligned(lesson, 5);
}

// A speed of 32.5 gives two spaces and "33".
std::string SpeedText(double speed) {
  // Rounded half away from zero, as the reports always showed it.
  return RightAligned(std::lround(speed), 4);
}

// Returns with the menu closed and no window drawn when RequireStoredStudent fails. The name comes
// from CurrentStudentName and the rest from StudentBuffer, so both must hold the same student
// here.
void ReportOneStudent() {
  CloseMenu();
  if (!RequireStoredStudent()) return;
  DrawWindow(150, 140, 460, 370, 1, MenuCaption(CurrentMenu, 1), MessageBlock{});
  SetColour(Black);
  const std::string thai_lesson = LessonText(StudentBuffer.ThiLesso);
  const std::string english_lesson = LessonText(StudentBuffer.EngLesso);
  const std::string thai_speed = SpeedText(StudentBuffer.ThiSpeed);
  const std::string english_speed = SpeedText(StudentBuffer.EngSpeed);
  // An octal escape ends after three digits, so "\0036" is byte 3 and then the character 6.
  // Written in hex, the digit would be read as part of the escape.
  const std::string white = "\0036\x03", black = "\0030";

  const std::string name_label = Tis("ชื่อนักศึกษา   : ");
  // Both arguments spell the same visible text and differ only in markup codes, so a changed label
  // must change in both.
  DrawEmbossed(169, 179, white + name_label + CurrentStudentName + black, name_label + CurrentStudentName);
  const std::string date_label = Tis("วันที่เริ่มเรียน : ");
  DrawEmbossed(169, 199, white + date_label + StudentBuffer.Date + black, date_label + StudentBuffer.Date);
  const std::string time_label = Tis("เวลา       : ");
  const std::string hour = Tis(" น.");
  DrawEmbossed(169, 219, white + time_label + StudentBuffer.Time + hour + black,
               time_label + StudentBuffer.Time + hour);
  const std::string heads = Tis("              ไทย     อังกฤษ");
  DrawEmbossed(179, 249, "\x02" + white + heads + "\x01" + black, "\x02\0034" + heads + "\x01" + black);
  const std::string lesson_label = Tis("บทเรียนที่    : ");
  DrawEmbossed(169, 274, white + lesson_label + thai_lesson + "     " + english_lesson + black,
               lesson_label + thai_lesson + "     " + english_lesson);
  const std::string speed_label = Tis("ความเร็ว    :  ");
  const std::string per_minute = Tis(" คำ/นาที");
  // The spacing lines up the right edges with the lesson row. Marks aside, the lesson label takes
  // 13 cells and its number 5, the speed label 14 and its number 4, so both Thai values end at
  // cell 18. The gaps of 5 and 6 then bring both English values to cell 28.
  DrawEmbossed(169, 294, white + speed_label + thai_speed + "      " + english_speed + per_minute + black,
               speed_label + thai_speed + "      " + english_speed + per_minute);

  // The same DrawPanel call is made twice, first with 0 for the raised button and after the key
  // with 1 for the pressed one.
  ButtonPressed = 0;
  DrawEtchedHLine(170, 323, 270);
  DrawPanel(270, 335, 340, 360, 1, 2, 5);
  DrawMarkup(297, 336, "Ok", false);
  plat::RegisterClick(270, 335, 340, 360, {EnterKey});  // any key closes the window
  uint8_t code;
  ReadKeyCode(code);
  ButtonPressed = 1;
  DrawPanel(270, 335, 340, 360, 1, 2, 5);
  DrawMarkup(297, 336, "Ok", false);
  // Keeps the pressed button in sight before the window is wiped.
  plat::Delay(100);
  FillBox(150, 140, 460, 370, LightGrey);
}

// Lists the records first, so an empty list ends in a warning before any window is drawn.
// BrowseStudents then runs the browsing through the two callbacks, show for a record and pressed
// for a button.
void ReportAllStudents() {
  CloseMenu();
  // Only active students (see SelectStudent).
  std::vector<int16_t> records;
  ListActiveStudents(records);
  const int count = static_cast<int>(records.size());
  if (count <= 0) {
    ShowWarning(140, 170, Message(Tis("    ไม่สามารถออกรายงานได้เนื่องจาก"), Tis("        ยังไม่มีรายชื่อในแฟ้มข้อมูล")));
    return;
  }
  DrawWindow(100, 100, 510, 355, 1, MenuCaption(CurrentMenu, 2), MessageBlock{});
  const std::string total = Tis("  จำนวนรายชื่อนักศึกษาทั้งหมด  ");
  const std::string people = Tis("  คน");
  const std::string count_text = std::to_string(count);
  // The second copy is split only to give the number its own colour code; the visible text is the
  // same in both.
  DrawEmbossed(114, 132, "\0036\x03" + total + count_text + people,
               "\0030" + total + "\0033\x03" + count_text + "\0030" + people);
  SetColour(Black);
  ButtonPressed = 0;
  // The captions are kept in variables because the pressed callback redraws the buttons with them.
  const std::string esc = "  Esc  ", down = "   \x81   ", up = "   \x80   ";
  // A click on a button arrives as its key, so mouse and keyboard take the same path.
  DrawClickableButton(276, 300, esc, 12, EscKey);
  DrawClickableButton(341, 300, down, 12, DownKey);
  DrawClickableButton(406, 300, up, 12, UpKey);
  DrawFrame(255, 293, 490, 345, 2, 1);
  const std::string labels = Tis("  ออก    ถัดไป   ก่อนหน้า");
  DrawEmbossed(280, 325, "\0036\x03" + labels, "\0038" + labels);
  DrawGroupFrame(115, 160, 325, 200, 9, "Name");
  DrawGroupFrame(340, 160, 490, 200, 9, "Date");
  DrawGroupFrame(115, 215, 290, 280, 9, "Thai");
  DrawGroupFrame(310, 215, 490, 280, 9, "English");
  DrawGroupFrame(115, 300, 240, 340, 9, "Time");

  const std::string lesson_label = Tis("บทที่     : ");
  const std::string speed_label = Tis("ความเร็ว : ");
  // Prints what StudentBuffer holds, so record k must be loaded before the call; k itself is only
  // the number before the name. The five boxes are cleared first, as a shorter name would leave
  // the end of the last one, and they lie inside the group frames, which are drawn once.
  const auto show = [&](int k) {
    FillBox(120, 168, 320, 195, LightGrey);
    FillBox(345, 168, 485, 195, LightGrey);
    FillBox(120, 223, 275, 275, LightGrey);
    FillBox(315, 223, 485, 275, LightGrey);
    FillBox(120, 308, 235, 335, LightGrey);
    const StudentRecord& r = StudentBuffer;
    DrawMarkup(125, 170, std::to_string(k) + ".  \0035" + r.Name + "\0030", false);
    // The colour set before the date stays for the lessons, speeds and time.
    DrawMarkup(360, 170, "\0035" + r.Date, false);
    DrawMarkup(125, 230, lesson_label + LessonText(r.ThiLesso), false);
    DrawMarkup(125, 252, speed_label + SpeedText(r.ThiSpeed) + " WPM", false);
    DrawMarkup(320, 230, lesson_label + LessonText(r.EngLesso), false);
    DrawMarkup(320, 252, speed_label + SpeedText(r.EngSpeed) + " WPM", false);
    DrawMarkup(135, 310, r.Time + Tis(" น."), false);
    // Ends the colour left on by the date, so later drawing starts in black.
    SetColour(Black);
  };
  // Any code but KeyUp presses the Down button, so this suits only the two moves.
  const auto pressed = [&](uint8_t code) {
    if (code == KeyUp)
      PressReportButton(406, up, true);
    else
      PressReportButton(341, down, true);
  };
  // Esc leaves its button down, since the window is wiped next. Any other result skips the button
  // but still clears the window.
  if (BrowseStudents(records, show, pressed) == KeyEsc) PressReportButton(276, esc, false);
  FillBox(100, 100, 510, 355, LightGrey);
}
