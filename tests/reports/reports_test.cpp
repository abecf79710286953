// The two reports: the lesson and speed formats, paging through all
// students, the current student left alone, and the warnings when there is
// nobody to report on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/menu.h"
#include "reports/reports.h"
#include "screen/keys_colours.h"
#include "screen/markup.h"
#include "screen/run_state.h"
#include "screen/services.h"
#include "screen/tis620.h"
#include "screen/widgets.h"
#include "tests/support/flow_support.h"
#include "tests/support/support.h"

namespace {

using flowtest::Progress;
using testsupport::TempDir;

const std::string Past = "key Space Space\n";  // the title and the tip

TEST(ReportFormatsTest, LessonAndSpeedTexts) {
  EXPECT_EQ(LessonText(0), Tis(" บทนำ"));
  struct Lesson {
    int lesson;
    const char* text;
  };
  for (const Lesson& c : {Lesson{1, "    1"}, Lesson{12, "   12"}, Lesson{14, "   14"}})
    EXPECT_EQ(LessonText(c.lesson), c.text) << c.lesson;

  struct Speed {
    double speed;
    const char* text;
  };
  const Speed speeds[] = {{0.0, "   0"},  {7.4, "   7"},  {24.5, "  25"},   {24.49, "  24"},
                          {25.5, "  26"}, {99.6, " 100"}, {1234.0, "1234"}, {-0.4, "   0"}};
  for (const Speed& c : speeds) EXPECT_EQ(SpeedText(c.speed), c.text) << c.speed;
}

// Three students; the second has Thai lesson 12 at 24.5 words per minute
// and has not started English (lesson 0, 7.4 from an earlier lesson).
const std::vector<std::pair<std::string, Progress>> ThreeStudents = {
    {"ab", Progress{}},
    {"Bee", Progress{70, 5, 12, 0, 24.5, 7.4}},
    {Tis("กานดา"), Progress{40, 30, 4, 4, 31.0, 19.6}},
};

// Which record the overall report shows: its number and name drawn here
// in the name box.
int ShownRecord(const std::vector<uint8_t>& shot, const std::vector<std::pair<std::string, Progress>>& students) {
  for (size_t k = 1; k <= students.size(); ++k) {
    FillBox(120, 168, 320, 195, LightGrey);
    SetColour(Black);
    DrawMarkup(125, 170, std::to_string(k) + ".  \0035" + students[k - 1].first + "\0030", false);
    if (testsupport::SameArea(shot, 120, 168, 320, 195)) return static_cast<int>(k);
  }
  return -1;
}

// Down from the last record shows the first, Up from the first the last;
// H and P act as Up and Down; Enter and Esc close the report, which leaves
// the main screen's body behind.
TEST(ReportsTest, OverallReportPages) {
  struct Case {
    const char* what;
    size_t students;
    std::vector<std::string> keys;  // the last one closes the report
    std::vector<int> shown;         // the record on show before each key
  };
  const Case cases[] = {
      {"three, arrows, Esc", 3, {"Up", "Up", "Down", "Down", "Down", "Esc"}, {1, 3, 2, 3, 1, 2}},
      {"three, letters, Enter", 3, {"P", "P", "P", "H", "Enter"}, {1, 2, 3, 1, 3}},
      {"three, other keys ignored", 3, {"Left", "a", "PgDn", "Enter"}, {1, 1, 1, 1}},
      {"one student", 1, {"Up", "Down", "Down", "Esc"}, {1, 1, 1, 1}},
      // The buttons take clicks: Esc at (276, 300), Down at (341, 300), Up at (406, 300).
      {"three, clicks",
       3,
       {"click 436 313", "click 371 313", "click 200 200", "click 371 313", "click 306 313"},
       {1, 3, 1, 1, 2}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::vector<std::pair<std::string, Progress>> students(ThreeStudents.begin(),
                                                                 ThreeStudents.begin() + c.students);
    flowtest::StoreStudents(students);
    std::string script = Past + "key Alt+R Down Enter\n";
    for (size_t i = 0; i < c.keys.size(); ++i) {
      const bool click = c.keys[i].rfind("click ", 0) == 0;
      script += "shot s" + std::to_string(i) + "\n" + (click ? "" : "key ") + c.keys[i] + "\n";
    }
    script += "shot closed\n";
    EXPECT_EQ(testsupport::RunReplay(script, "--shots ."), 0) << c.what << dir.Read("replay.err");

    testsupport::StartHeadless();
    std::vector<int> shown;
    for (size_t i = 0; i < c.keys.size(); ++i)
      shown.push_back(ShownRecord(testsupport::LoadPng("s" + std::to_string(i)), students));
    EXPECT_EQ(shown, c.shown) << c.what;
    testsupport::ShowPixels(testsupport::LoadPng("closed"));
    EXPECT_EQ(testsupport::CountColour(100, 104, 510, 355, 7), 411 * 252) << c.what << ": the window is gone";
  }
}

// The values of a record in the overall report: lessons right-aligned in
// 5 (" บทนำ" for lesson 0), speeds rounded and right-aligned in 4, all in
// magenta after the date.
TEST(ReportsTest, OverallReportValues) {
  TempDir dir;
  flowtest::StoreStudents(ThreeStudents);
  EXPECT_EQ(testsupport::RunReplay(Past + "key Alt+R Down Enter Down\nshot second\nkey Esc\n", "--shots ."), 0);
  const std::vector<uint8_t> shot = testsupport::LoadPng("second");
  testsupport::StartHeadless();
  FillBox(120, 223, 275, 275, LightGrey);
  FillBox(315, 223, 485, 275, LightGrey);
  DrawMarkup(125, 230, "\0035" + Tis("บทที่     : ") + "   12", false);
  DrawMarkup(125, 252, Tis("ความเร็ว : ") + "  25 WPM", false);
  DrawMarkup(320, 230, Tis("บทที่     : ") + Tis(" บทนำ"), false);
  DrawMarkup(320, 252, Tis("ความเร็ว : ") + "   7 WPM", false);
  EXPECT_TRUE(testsupport::SameArea(shot, 120, 223, 275, 275)) << "Thai box";
  EXPECT_TRUE(testsupport::SameArea(shot, 315, 223, 485, 275)) << "English box";
  FillBox(120, 308, 235, 335, LightGrey);
  DrawMarkup(135, 310,
             "\0035"
             "09:01:00" +
                 Tis(" น."),
             false);
  EXPECT_TRUE(testsupport::SameArea(shot, 120, 308, 235, 335)) << "time box";

  testsupport::ShowPixels(shot);
  EXPECT_TRUE(testsupport::MatchesGolden("flow-report-all"));
}

// The one-student report shows the current student's record with the same
// formats, closes on any key (an extended one too), and leaves the current
// student as it was, also after the overall report went through the others.
TEST(ReportsTest, OneStudentReport) {
  TempDir dir;
  flowtest::StoreStudents(ThreeStudents);
  const std::string script = Past +
                             "key Alt+F Down Enter Down Enter\n"     // select "Bee"
                             "key Alt+R Down Enter Down Down Esc\n"  // overall report, ends on record 3
                             "key Up Enter\nshot report\nkey Down\nshot closed\n";
  EXPECT_EQ(testsupport::RunReplay(script, "--shots ."), 0) << dir.Read("replay.err");
  const std::vector<uint8_t> shot = testsupport::LoadPng("report");
  const std::vector<uint8_t> closed = testsupport::LoadPng("closed");
  testsupport::StartHeadless();

  // Each row: a white copy up and left, then the black copy.
  struct Row {
    int y;
    std::string text;
  };
  const Row rows[] = {
      {180, Tis("ชื่อนักศึกษา   : ") + "Bee"},
      {200, Tis("วันที่เริ่มเรียน : ") + "6 Jan 2026"},
      {220, Tis("เวลา       : ") + "09:01:00" + Tis(" น.")},
      {275, Tis("บทเรียนที่    : ") + "   12" + "     " + Tis(" บทนำ")},
      {295, Tis("ความเร็ว    :  ") + "  25" + "      " + "   7" + Tis(" คำ/นาที")},
  };
  for (const Row& r : rows) {
    // The next row's white copy starts on this row's last pixel row.
    FillBox(155, r.y - 1, 455, r.y + 18, LightGrey);
    DrawMarkup(169, r.y - 1, "\0036\x03" + r.text + "\0030", false);
    DrawMarkup(170, r.y, r.text, false);
    EXPECT_TRUE(testsupport::SameArea(shot, 155, r.y - 1, 455, r.y + 18)) << "row at y = " << r.y;
  }
  testsupport::ShowPixels(shot);
  EXPECT_TRUE(testsupport::MatchesGolden("flow-report-one"));

  // Closed: the window's place is the main body again (the Report menu,
  // opened again, lies above it) and the student box still names "Bee".
  testsupport::ShowPixels(closed);
  EXPECT_EQ(testsupport::CountColour(150, 140, 460, 370, 7), 311 * 231);
  EXPECT_TRUE(testsupport::SameArea(shot, 101, 451, 269, 470));
}

// With nobody to report on, each report shows its warning and nothing else:
// the warning takes one key, the next key is still waiting. A current student
// that another tutor has renamed or deleted is named in the warning.
TEST(ReportsTest, WarningsWithoutStudents) {
  struct Case {
    const char* what;
    bool with_students;
    const char* current;
    void (*report)();
    MessageBlock message;
  };
  const Case cases[] = {
      {"overall report, no students",
       false,
       "",
       ReportAllStudents,
       {Tis("    ไม่สามารถออกรายงานได้เนื่องจาก"), Tis("        ยังไม่มีรายชื่อในแฟ้มข้อมูล")}},
      {"one student, none current",
       true,
       "",
       ReportOneStudent,
       {Tis("        ยังไม่มีการลงทะเบียนหรือการเลือกชื่อ"), Tis("        กรุณาเลือกรายการลงทะเบียนหรือรายการเลือกชื่อก่อน")}},
      {"one student, the current one gone from the files",
       true,
       "Zed",
       ReportOneStudent,
       {Tis("      ไม่พบชื่อ \"Zed\" ในแฟ้มข้อมูล"), Tis("     กรุณาเลือกรายการเลือกชื่อ")}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    if (c.with_students) flowtest::StoreStudents(ThreeStudents);
    const std::string files = dir.Read("Student.idx") + dir.Read("Student.dtb");
    testsupport::StartHeadless("key Enter\nkey x\n");
    CurrentMenu = 3;
    CurrentStudentName = c.current;
    c.report();
    EXPECT_EQ(LastWindowLines(), c.message) << c.what;
    EXPECT_EQ(plat::ReadKey(), 'x') << c.what;
    EXPECT_EQ(CurrentStudentName, "") << c.what;
    EXPECT_EQ(dir.Read("Student.idx") + dir.Read("Student.dtb"), files) << c.what;
  }
}

// The report's Ok takes a click, which closes it as a key does; a click
// elsewhere on the window does nothing, and the closed window takes no click.
TEST(ReportsTest, OneStudentReportOkTakesAClick) {
  TempDir dir;
  flowtest::StoreStudents(ThreeStudents);
  const std::string script = Past +
                             "key Alt+F Down Enter Down Enter\n"  // select "Bee"
                             "key Alt+R Enter\nclick 200 250\nclick 460 200\nshot open\n"
                             "click 305 347\nshot closed\nclick 305 347\nshot after\n";
  EXPECT_EQ(testsupport::RunReplay(script, "--shots ."), 0) << dir.Read("replay.err");
  testsupport::StartHeadless();
  testsupport::ShowPixels(testsupport::LoadPng("open"));
  EXPECT_LT(testsupport::CountColour(150, 140, 460, 370, 7), 311 * 231) << "the report stays open";
  const std::vector<uint8_t> closed = testsupport::LoadPng("closed");
  testsupport::ShowPixels(closed);
  EXPECT_EQ(testsupport::CountColour(150, 140, 460, 370, 7), 311 * 231) << "the click closed it";
  // The second click, where the Ok was, lies outside the Report menu open
  // again: it closes the menu as Esc does, and brings back no report.
  testsupport::ShowPixels(testsupport::LoadPng("after"));
  EXPECT_EQ(testsupport::CountColour(150, 140, 460, 370, 7), 311 * 231);
  EXPECT_EQ(testsupport::CountColour(180, 60, 300, 120, 7), 121 * 61) << "the Report menu closed";
}

}  // namespace
