// The File menu's student windows (register, select, delete, rename), the
// student box of the status line and the registration date and time texts.
// Each window decides which student is current; the files are changed only
// through the student file operations.
#include "students/student_screens.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "menu/menu.h"
#include "platform/platform.h"
#include "screen/keys_colours.h"
#include "screen/line_editor.h"
#include "screen/markup.h"
#include "screen/run_state.h"
#include "screen/services.h"
#include "screen/thai_chars.h"
#include "screen/tis620.h"
#include "screen/widgets.h"
#include "students/student_files.h"

namespace {

// Where every warning of these windows stands.
constexpr int WarningX = 140;
constexpr int WarningY = 170;

// The name field switches the keyboard mode; a register or rename window
// puts it back as it was, however the window is left.
class KeyboardModeKept {
 public:
  KeyboardModeKept() = default;
  KeyboardModeKept(const KeyboardModeKept&) = delete;
  KeyboardModeKept& operator=(const KeyboardModeKept&) = delete;
  ~KeyboardModeKept() { ThaiKeyboardMode = mode_; }

 private:
  uint8_t mode_ = ThaiKeyboardMode;
};

// The field of the register and rename windows, in 9x22 text cells.
constexpr int FieldColumn = 28;
constexpr int FieldRow = 11;
constexpr int FieldColour = 2;

// One space for every Thai mark of the name that takes no width on screen,
// so that the quoted name stays centred; the delete confirmation also counts
// MAI HAN-AKAT.
std::string MarkSpaces(const std::string& name, bool count_han_akat) {
  std::string spaces;
  for (const char ch : name) {
    const auto c = static_cast<uint8_t>(ch);
    if (IsTypingMark(c) && (c != MaiHanAkat || count_han_akat)) spaces += ' ';
  }
  return spaces;
}

// "ชื่อ "name" มีอยู่ในแฟ้มข้อมูลแล้ว" after the mark spaces.
std::string NameTakenLine(const std::string& name) {
  return MarkSpaces(name, false) + Tis("         ชื่อ \"") + name + Tis("\" มีอยู่ในแฟ้มข้อมูลแล้ว");
}

void ShowFilesFull() {
  ShowWarning(WarningX, WarningY, Message(Tis("    แฟ้มข้อมูลเต็ม !!!"), Tis("     กรุณาเลือกรายการเลือกชื่อ")));
}

// The caption of File menu item `item` as a window title.
std::string FileTitle(int item, const char* thai_prefix) {
  const std::string& caption = MenuCaption(FileMenu, item);
  return MenuLanguage == ThaiMenus ? thai_prefix + caption : caption;
}

// The register and rename window: the title strip, the keyboard hint, the
// label and the green name field. The message lines are empty.
void DrawNameWindow(int x, int y, const std::string& title, const std::string& label_white,
                    const std::string& label_brown) {
  DrawWindow(x, y, x + 300, y + 120, 1, title, MessageBlock{});
  DrawFrame(x + 8, y + 35, x + 290, y + 88, 2, 1);
  DrawFrame(x + 8, y + 93, x + 290, y + 114, 2, 1);
  DrawEmbossed(x + 80, y + 93, Tis(" Esc : ไทย-อังกฤษ"), Tis("\0038 Esc : ไทย-อังกฤษ"));
  plat::RegisterClick(x + 8, y + 93, x + 290, y + 114, {EscKey});  // the hint takes its key's click
  DrawEmbossed(x + 19, y + 51, label_white, label_brown);
  DrawFrame(x + 80, y + 49, x + 281, y + 75, 1, 1);
  FillBox(x + 81, y + 50, x + 280, y + 74, FieldColour);
}

void RemoveNameWindow(int x, int y) { FillBox(x - 2, y - 2, x + 302, y + 125, LightGrey); }

// The name typed into the field, Thai keyboard first.
std::string TypeName() {
  return EditLine(FieldColumn, FieldRow, StudentNameLength, FieldColour, 'T').substr(0, StudentNameLength);
}

void ClearStudentBox() { FillBox(101, 451, 269, 470, DarkGrey); }

}  // namespace

bool RequireCurrentStudent() {
  if (!CurrentStudentName.empty()) return true;
  ShowWarning(
      WarningX, WarningY,
      Message(Tis("        ยังไม่มีการลงทะเบียนหรือการเลือกชื่อ"), Tis("        กรุณาเลือกรายการลงทะเบียนหรือรายการเลือกชื่อก่อน")));
  return false;
}

bool RequireStoredStudent() {
  if (!RequireCurrentStudent()) return false;
  // Another tutor on the same folder may have renamed or deleted the student.
  if (FindStudent(CurrentStudentName) == StudentDone) return true;
  ShowStudentMissing(false);
  return false;
}

void ShowStudentName() {
  ClearStudentBox();
  DrawMarkup(105, 451, "\0036\x03" + CurrentStudentName, false);
}

void ShowStudentMissing(bool progress) {
  ShowWarning(
      WarningX, WarningY,
      Message(MarkSpaces(CurrentStudentName, false) + Tis("      ไม่พบชื่อ \"") + CurrentStudentName + Tis("\" ในแฟ้มข้อมูล"),
              progress ? Tis("     ผลการเรียนครั้งนี้จึงไม่ได้บันทึกไว้") : Tis("     กรุณาเลือกรายการเลือกชื่อ")));
  ClearStudentBox();
  CurrentStudentName.clear();
}

std::string DateText() {
  static constexpr std::array<const char*, 12> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const plat::CalendarDate date = plat::GetDate();
  const int month = date.month >= 1 && date.month <= 12 ? date.month : 1;
  return std::to_string(date.day) + " " + months[month - 1] + " " + std::to_string(date.year);
}

std::string TimeText() {
  const plat::TimeOfDay t = plat::GetTime();
  auto two = [](int n) { return std::string{static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)}; };
  return two(t.hour) + ":" + two(t.minute) + ":" + two(t.second);
}

void RegisterStudent(int x, int y) {
  const KeyboardModeKept keyboard_mode;
  SavedStudentName = CurrentStudentName;
  CurrentStudentName.clear();
  CloseMenu();

  DrawNameWindow(x, y, FileTitle(1, "  "), Tis("\x02\0036\x03 ลงชื่อ :\x01"), Tis("\x02\0034 ลงชื่อ :\x01"));
  CurrentStudentName = TypeName();

  uint8_t result = StudentDone;
  const bool typed = !CurrentStudentName.empty();
  if (typed) {
    StudentBuffer.Name = CurrentStudentName;
    StudentBuffer.Date = DateText();
    StudentBuffer.Time = TimeText();
    StudentBuffer.ThiPage = 1;
    StudentBuffer.EngPage = 1;
    StudentBuffer.ThiLesso = 0;
    StudentBuffer.EngLesso = 0;
    StudentBuffer.ThiSpeed = 0.0;
    StudentBuffer.EngSpeed = 0.0;
    result = AddStudent(CurrentStudentName);
  } else {
    CurrentStudentName = SavedStudentName;
  }
  RemoveNameWindow(x, y);

  if (typed) {
    if (result == StudentDone) {
      ShowStudentName();
    } else if (result == StudentPresentOrAbsent) {
      ShowWarning(WarningX, WarningY,
                  Message(NameTakenLine(CurrentStudentName), Tis("          กรุณาเลือกรายการเลือกชื่อหรือลงทะเบียนในชื่อใหม่")));
      CurrentStudentName = SavedStudentName;
    } else {
      ShowFilesFull();
      CurrentStudentName = SavedStudentName;
    }
  }
}

void SelectStudent() {
  CloseMenu();
  // Only active students: a deleted record waits in the data file for a
  // compaction that did not get through.
  std::vector<int16_t> records;
  ListActiveStudents(records);
  const int count = static_cast<int>(records.size());
  if (count <= 0) {
    ShowWarning(WarningX, WarningY, Message(Tis("        ยังไม่มีรายชื่อในแฟ้มข้อมูล"), Tis("    กรุณาเลือกรายการลงทะเบียนก่อน")));
    return;
  }
  const std::string count_text = std::to_string(count);

  DrawWindow(150, 110, 460, 295, 1, MenuCaption(1, 2), MessageBlock{});
  DrawEmbossed(154, 144, Tis("\0036\x03  จำนวนรายชื่อทั้งหมด  ") + count_text + Tis("  คน"),
               Tis("\0030  จำนวนรายชื่อทั้งหมด  \0033\x03") + count_text + "\0030" + Tis("  คน"));
  SetColour(Black);
  ButtonPressed = 0;
  DrawFootButtons();
  DrawEmbossed(180, 265, Tis("\0036\x03 ยกเลิก    ตกลง    ถัดไป   ก่อนหน้า"), Tis("\0038 ยกเลิก    ตกลง    ถัดไป   ก่อนหน้า"));
  DrawGroupFrame(175, 178, 432, 223, 9, "Name");

  const uint8_t code = BrowseStudents(
      records,
      [](int k) {
        FillBox(177, 185, 430, 222, LightGrey);
        DrawMarkup(205, 190, std::to_string(k) + ".  " + "\0035" + StudentBuffer.Name + "\0030", false);
      },
      [](uint8_t pressed) { PressFootButton(pressed, true); });
  if (code == KeyEnter) {
    PressFootButton(code, true);
    CurrentStudentName = StudentBuffer.Name;
    ShowStudentName();
  } else {
    PressFootButton(code, false);
  }
  FillBox(145, 105, 465, 300, LightGrey);
}

uint8_t BrowseStudents(std::vector<int16_t>& records, const std::function<void(int k)>& show,
                       const std::function<void(uint8_t code)>& pressed) {
  int k = 1;
  for (;;) {
    if (!ReadListedStudent(records, k)) return 0;
    const int count = static_cast<int>(records.size());
    show(k);
    // The code alone decides: H and P act as Up and Down.
    const uint8_t code = ReadKeyCodeUntil({KeyEnter, KeyEsc, KeyUp, KeyDown});
    if (code != KeyUp && code != KeyDown) return code;
    pressed(code);
    if (code == KeyUp)
      k = k == 1 ? count : k - 1;
    else
      k = k == count ? 1 : k + 1;
  }
}

void ConfirmDeleteStudent() {
  CloseMenu();
  if (!RequireCurrentStudent()) return;
  if (SoundOn) Beep(1000, 200);
  if (!ConfirmBox(
          210, 150, MenuCaption(1, 3),
          Message(Tis("    ต้องการลบชื่อ ?"), MarkSpaces(CurrentStudentName, true) + "\"" + CurrentStudentName + "\"")))
    return;
  // A name missing from the index sounds a long tone, whatever the sound
  // setting; the student is cleared all the same.
  if (DeleteStudent(CurrentStudentName) != StudentDone) Beep(1000, 2000);
  ClearStudentBox();
  CurrentStudentName.clear();
  CompactStudentFiles();
}

void RenameStudent(int x, int y) {
  CloseMenu();
  const KeyboardModeKept keyboard_mode;
  if (!RequireCurrentStudent()) return;
  SavedStudentName = CurrentStudentName;
  CurrentStudentName.clear();

  DrawNameWindow(x, y, FileTitle(4, "    "), Tis("\x02\0036\x03ชื่อใหม่ :\x01"), Tis("\x02\0034ชื่อใหม่ :\x01"));

  // The student's record in the buffer, as it stays when no new name is
  // given (the record kept under a new name is read again below).
  FindStudent(SavedStudentName);

  CurrentStudentName = TypeName();
  if (CurrentStudentName.empty()) {
    CurrentStudentName = SavedStudentName;
  } else {
    // The name is taken, or the files have no room for the new record: the
    // old record is not deleted then, so no student is ever lost.
    const auto refuse = [&](bool taken) {
      RemoveNameWindow(x, y);
      if (taken) {
        ShowWarning(WarningX, WarningY, Message(NameTakenLine(CurrentStudentName), Tis("    กรุณาใช้ชื่อใหม่")));
      } else {
        ShowFilesFull();
      }
      CurrentStudentName = SavedStudentName;
      FindStudent(CurrentStudentName);
    };
    const bool taken = FindStudent(CurrentStudentName) == StudentDone;
    if (taken || !StudentWouldFit(CurrentStudentName)) {
      refuse(taken);
      return;
    }
    // One change under one lock: the record as it is then (registration
    // date and time and all progress, whatever another tutor on the same
    // folder stored meanwhile) goes under the new name before the old one is
    // deleted, so a stop in between leaves the student under both names,
    // never under neither. Should the other tutor have renamed or deleted the
    // student, or taken the name or the last room meanwhile, the old name
    // stays.
    const uint8_t changed = ChangeStudentName(SavedStudentName, CurrentStudentName);
    if (changed == StudentGone) {
      RemoveNameWindow(x, y);
      CurrentStudentName = SavedStudentName;
      ShowStudentMissing(false);
      return;
    }
    if (changed != StudentDone) {
      refuse(changed == StudentPresentOrAbsent);
      return;
    }
    CompactStudentFiles();
  }
  RemoveNameWindow(x, y);
  ShowStudentName();
}
