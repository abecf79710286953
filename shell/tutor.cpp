// The spine of the program: start-up in its fixed order, the main loop that
// hands every key to the menu bar, and the orderly end.
#include "shell/tutor.h"

#include "lessons/lesson_flow.h"
#include "menu/menu.h"
#include "platform/platform.h"
#include "reports/reports.h"
#include "screen/big_text.h"
#include "screen/markup.h"
#include "screen/run_state.h"
#include "screen/services.h"
#include "screen/widgets.h"
#include "shell/options.h"
#include "shell/screens.h"
#include "shell/settings.h"
#include "students/student_files.h"
#include "students/student_screens.h"

void ResetRunState() {
  Run = RunState{};
  StudentBuffer = StudentRecord{};
  ResetMenus();
}

void WireMenuCommands() {
  SetMenuCommand(FileMenu, 1, [] { RegisterStudent(155, 169); });
  SetMenuCommand(FileMenu, 2, SelectStudent);
  SetMenuCommand(FileMenu, 3, ConfirmDeleteStudent);
  SetMenuCommand(FileMenu, 4, [] { RenameStudent(155, 169); });
  SetMenuCommand(LessonsMenu, 1, [] { RunLesson(Course::Thai); });
  SetMenuCommand(LessonsMenu, 2, [] { RunLesson(Course::English); });
  SetMenuCommand(ReportMenu, 1, ReportOneStudent);
  SetMenuCommand(ReportMenu, 2, ReportAllStudents);
  SetMenuCommand(OptionMenu, 1, ToggleSound);
  SetMenuCommand(OptionMenu, 2, SetMinimumSpeed);
  SetMenuCommand(OptionMenu, 3, DeleteAllData);
  SetMenuCommand(OptionMenu, 4, ChooseMenuColour);
  SetMenuCommand(OptionMenu, 5, ToggleMenuLanguage);
  SetMenuCommand(OtherMenu, 1, [] { ShowAbout(145, 125); });
  SetMenuCommand(OtherMenu, 2, ShowTipOfTheDay);
}

int RunTutor() {
  ResetRunState();
  WireMenuCommands();
  // Both while the display is still in text mode.
  PrepareFonts();
  LoadBigFonts();

  OpenGraphicsScreen();
  ShowTitleScreen(140, 125);
  ReadSettings();
  UpdateSoundCaption();
  DrawMainScreen();
  DrawMenuBar();
  ButtonPressed = 0;
  DrawButton(449, 34, std::string(22, ' '), 10);
  ShowTipOfTheDay();

  // A closed window ends the loop once the open screens have left the way
  // Esc leaves them.
  while (ExitRequested == 0 && !plat::QuitRequested()) {
    uint8_t code = 0;
    ReadKeyCode(code);
    if (plat::QuitRequested()) break;
    MainKey(code);
  }

  WriteSettings();
  plat::CloseScreen();
  return 0;
}
