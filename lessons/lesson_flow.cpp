// The Thai and English lesson commands: the introduction pages from the
// page where the student stopped, the home-row screen, the exercises, and
// the page, lesson and best speed kept at the end.
#include "lessons/lesson_flow.h"

#include "lessons/course_pages.h"
#include "lessons/exercise.h"
#include "lessons/keyboards.h"
#include "menu/menu.h"
#include "platform/platform.h"
#include "screen/big_text.h"
#include "screen/keys_colours.h"
#include "screen/markup.h"
#include "screen/run_state.h"
#include "screen/services.h"
#include "screen/tis620.h"
#include "screen/widgets.h"
#include "students/student_files.h"
#include "students/student_screens.h"

namespace {

bool IsThai(Course course) { return course == Course::Thai; }

int16_t EndPage(Course course) { return IsThai(course) ? ThaiEndPage : EnglishEndPage; }

int16_t& StoredPage(Course course) { return IsThai(course) ? StudentBuffer.ThiPage : StudentBuffer.EngPage; }
int16_t& StoredLesson(Course course) { return IsThai(course) ? StudentBuffer.ThiLesso : StudentBuffer.EngLesso; }
double& StoredSpeed(Course course) { return IsThai(course) ? StudentBuffer.ThiSpeed : StudentBuffer.EngSpeed; }

int16_t LessonOfPage(Course course, int16_t page) {
  return IsThai(course) ? ThaiLessonOfPage(page) : EnglishLessonOfPage(page);
}

void DrawCourseFlag(Course course, int x, int y) {
  if (IsThai(course)) {
    DrawThaiFlag(x, y);
  } else {
    DrawEnglishFlag(x, y);
  }
}

// A typed line that could not be kept in the history is told once a run of
// the tutor, after the lesson (whose progress is saved all the same).
void TellHistoryTrouble() {
  static bool told = false;
  if (HistoryTrouble.empty() || told) return;
  told = true;
  const std::string why = HistoryTrouble.substr(0, 60);
  HistoryTrouble.clear();
  ShowWarning(140, 170, Message(Tis("    บันทึกประวัติการพิมพ์ไม่ได้ (Student.his)"), "    " + why));
}

// The page reached, its lesson and the best speed of that lesson go into
// the student's record.
void StoreProgress(Course course, int16_t page) {
  StudentBuffer.Name = CurrentStudentName;
  StoredPage(course) = page;
  const int16_t lesson = LessonOfPage(course, page);
  if (lesson != StoredLesson(course)) LessonBestSpeed = 0.0;
  if (lesson != StoredLesson(course) || LessonBestSpeed > StoredSpeed(course)) StoredSpeed(course) = LessonBestSpeed;
  StoredLesson(course) = lesson;
  if (SaveProgress(CurrentStudentName) != StudentDone) ShowStudentMissing(true);
}

}  // namespace

void RunLesson(Course course) {
  CloseMenu();
  if (!RequireStoredStudent()) return;
  LessonBestSpeed = StoredSpeed(course);
  if (StoredPage(course) >= EndPage(course)) {
    // The course is finished: only a beep, whatever the sound setting.
    Beep(2000, 100);
    return;
  }
  const std::string title = IsThai(course) ? Tis("    บทเรียนการพิมพ์ดีดภาษาไทย") : Tis("     บทเรียนการพิมพ์ดีดภาษาอังกฤษ");
  DrawWindow(15, 60, 620, 435, 1, title, MessageBlock{});
  DrawCourseFlag(course, 580, 68);
  DrawPageFrame();
  ThaiKeyboardMode = IsThai(course) ? 1 : 0;
  DrawCourseFlag(course, 599, 8);
  ShowIntroPages(course, EndPage(course));
  ClearLessonArea();
  FillBox(15, 60, 620, 435, LightGrey);
  TellHistoryTrouble();
}

namespace {

struct PageRun {
  bool exercise_done = false;
  bool left = false;  // the exercise was left with Esc
};

// Shows page `page` line by line, running its home-row chart and its
// exercise where their markers stand. A page beyond the last marker shows
// empty.
PageRun ShowPage(plat::TextFile& file, Course course, int16_t page) {
  PageRun run;
  plat::RewindTextFile(file);
  int row = 6;
  int16_t exercises_before = 0;
  if (!FindPage(file, page, exercises_before)) return run;
  std::string line;
  while (ReadLessonLine(file, line) && !IsPageMarker(line)) {
    if (IsHomeRowMarker(line)) {
      ShowHomeRow(course);
    } else if (IsExerciseMarker(line)) {
      ClearLessonArea();
      ExercisePage = page;
      run.left = RunExercise(course, static_cast<int16_t>(exercises_before + 1));
      ExercisePage = 0;
      if (!run.left) run.exercise_done = true;
    } else {
      DrawMarkup(10, row, "\0036\x03" + line, true);
    }
    ++row;
  }
  return run;
}

// The page after a key read on a page: Enter and PgDn go on, PgUp goes back
// (a beep on page 1), Esc (left in LastKey) stays.
int16_t PageAfterKey(int16_t page) {
  LastKey = ReadKeyCodeUntil({KeyEnter, KeyEsc, KeyPgUp, KeyPgDn});
  if (LastKey == KeyEnter || LastKey == KeyPgDn) return static_cast<int16_t>(page + 1);
  if (LastKey == KeyPgUp) {
    if (page > 1) return static_cast<int16_t>(page - 1);
    if (SoundOn != 0) Beep(2000, 100);
  }
  return page;
}

}  // namespace

void ShowIntroPages(Course course, int16_t end_page) {
  plat::TextFile file;
  plat::OpenTextFile(file, IntroFileName(course));
  LastKey = 32;
  int16_t page = StoredPage(course);
  if (page < 1) page = 1;  // a damaged record still starts somewhere real
  while (page < end_page && LastKey != KeyEsc) {
    const PageRun run = ShowPage(file, course, page);
    if (run.exercise_done) {
      ++page;
    } else if (run.left) {
      LastKey = KeyEsc;
    } else {
      page = PageAfterKey(page);
    }
    DrawPageFrame();
  }
  plat::CloseTextFile(file);
  StoreProgress(course, page);
}

void ShowHomeRow(Course course) {
  ClearLessonArea();
  DrawExerciseScreen(course);
  const std::string heading = Tis("  การวางนิ้วบนแป้นเหย้า");
  DrawBigText(149, 149, "\x11\0036\x03" + heading);
  DrawBigText(150, 150, "\x11\0039" + heading);
  // The key that closes the chart is left for the page to read.
  ShowFingerChart(55, 190);
  ClearLessonArea();
  DrawPageFrame();
}

void DrawPageFrame() {
  DrawFrame(25, 95, 610, 388, 2, 0);
  DrawFrame(32, 102, 603, 381, 1, 1);
  FillBox(33, 103, 602, 380, Green);
  DrawFrame(50, 400, 270, 420, 2, 1);
  DrawEmbossed(69, 399, "\0036\003Enter,Page Down => Next", "\0038Enter,Page Down => Next");
  DrawFrame(350, 400, 580, 420, 2, 1);
  DrawEmbossed(389, 399, "\0036\003Page Up => Previous", "\0038Page Up => Previous");
  // The two labels take the clicks of their keys until the lesson area is
  // cleared (an exercise, the finger chart, the lesson's end).
  plat::RegisterClick(50, 400, 270, 420, {PgDnKey});
  plat::RegisterClick(350, 400, 580, 420, {PgUpKey});
}
