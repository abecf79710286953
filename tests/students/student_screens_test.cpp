// The student windows: register, select, rename and delete, each checked by
// the student files it leaves (byte for byte against files made with the
// file operations), the current student, the student box and the messages.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include <ostream>
#include <string>
#include <vector>

#include "lessons/lesson_flow.h"
#include "menu/menu.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "screen/keys_colours.h"
#include "screen/markup.h"
#include "screen/run_state.h"
#include "screen/services.h"
#include "screen/tis620.h"
#include "screen/widgets.h"
#include "shell/screens.h"
#include "students/student_files.h"
#include "students/student_screens.h"
#include "tests/support/support.h"

namespace {

using testsupport::CountColour;
using testsupport::Dump;

// A student as the register window makes one on the headless clock's first
// day and second.
StudentRecord NewStudent(const std::string& name, const std::string& date = "5 Jan 2026",
                         const std::string& time = "09:00:00") {
  StudentRecord r;
  r.Status = 1;
  r.Name = name;
  r.Date = date;
  r.Time = time;
  r.ThiPage = 1;
  r.EngPage = 1;
  return r;
}

void Add(const std::vector<StudentRecord>& students) {
  for (const StudentRecord& r : students) {
    StudentBuffer = r;
    ASSERT_EQ(AddStudent(r.Name), StudentDone) << r.Name;
  }
}

struct StudentFileBytes {
  std::string dtb;
  std::string idx;
};

StudentFileBytes FilesHere(const testsupport::TempDir& dir) {
  return {dir.Read("Student.dtb"), dir.Read("Student.idx")};
}

// The files that hold exactly these students, added in this order to empty
// files (which is also what a compaction leaves).
StudentFileBytes FilesWith(const std::vector<StudentRecord>& students) {
  testsupport::TempDir reference;
  Add(students);
  return FilesHere(reference);
}

::testing::AssertionResult SameFiles(const StudentFileBytes& actual, const StudentFileBytes& expected) {
  if (actual.dtb.size() != 401 * 64 || actual.idx.size() != 121 * 535)
    return ::testing::AssertionFailure() << "file sizes " << actual.dtb.size() << " and " << actual.idx.size();
  for (size_t i = 0; i < actual.dtb.size(); ++i)
    if (actual.dtb[i] != expected.dtb[i])
      return ::testing::AssertionFailure() << "Student.dtb differs in record " << i / 64 << " at byte " << i % 64;
  for (size_t i = 0; i < actual.idx.size(); ++i)
    if (actual.idx[i] != expected.idx[i])
      return ::testing::AssertionFailure() << "Student.idx differs in bucket " << i / 535 << " at byte " << i % 535;
  return ::testing::AssertionSuccess();
}

// The inside of the student box as it must look for this name: white on
// dark grey from (105, 451).
std::string StudentBoxFor(const std::string& name) {
  plat::SavedImage screen;
  plat::GetImage(101, 451, 269, 470, screen);
  FillBox(101, 451, 269, 470, DarkGrey);
  if (!name.empty()) DrawMarkup(105, 451, "\0036\x03" + name, false);
  std::string expected = Dump(101, 451, 269, 470);
  plat::PutImage(101, 451, screen);
  return expected;
}

std::string StudentBox() { return Dump(101, 451, 269, 470); }

int Tones(int freq_hz) {
  int n = 0;
  for (const plat::ToneEvent& t : plat::HeadlessTones()) n += t.freq_hz == freq_hz;
  return n;
}

class StudentScreensTest : public ::testing::Test {
 protected:
  // The main screen with the keys of the commands that follow, half a
  // second after nine on 5 January 2026.
  void Start(const std::string& script) {
    testsupport::StartHeadless();
    plat::HeadlessConfig config;
    config.keys = testsupport::Keys(script);
    config.start_ms = 9 * 3600 * 1000 + 500;
    plat::UseHeadlessBackend(config);
    DrawMainScreen();
    DrawMenuBar();
  }

  testsupport::TempDir dir_;
};

// --- Register -------------------------------------------------------------------

TEST_F(StudentScreensTest, RegistersAThaiAndAnEnglishStudent) {
  Start("type dih\nkey Enter\nkey Esc\ntype Ann\nkey Enter\n");
  RegisterStudent(155, 169);
  EXPECT_EQ(CurrentStudentName, Tis("กร้"));
  EXPECT_TRUE(SameFiles(FilesHere(dir_), FilesWith({NewStudent(Tis("กร้"))})));
  EXPECT_EQ(StudentBox(), StudentBoxFor(Tis("กร้")));
  // The window is gone: its area is the main screen's grey again.
  EXPECT_EQ(CountColour(153, 167, 457, 294, 7), 305 * 128);

  RegisterStudent(155, 169);
  EXPECT_EQ(CurrentStudentName, "Ann");
  EXPECT_TRUE(SameFiles(FilesHere(dir_), FilesWith({NewStudent(Tis("กร้")), NewStudent("Ann")})));
  EXPECT_EQ(StudentBox(), StudentBoxFor("Ann"));
}

// The "Esc : Thai-English" hint takes the click of Esc, which switches the
// field's keyboard; a click on the field itself is nothing, and the closed
// window leaves no click behind.
TEST_F(StudentScreensTest, TheKeyboardHintTakesTheClickOfEsc) {
  Start("type dih\nclick 300 272\nclick 300 230\ntype d\nclick 164 263\ntype d\nclick 444 282\ntype d\nkey Enter\n");
  RegisterStudent(155, 169);
  EXPECT_EQ(CurrentStudentName, Tis("กร้") + "d" + Tis("ก") + "d");
  EXPECT_EQ(plat::ClickAt(300, 272).count, 0);
}

TEST_F(StudentScreensTest, RegistrationStampsTheDateWithoutLeadingZeroAndTheTimeWithTwoDigits) {
  Start("");
  plat::HeadlessConfig config;
  config.keys = testsupport::Keys("key Esc\ntype Bo\nkey Enter\n");
  config.date = {2026, 3, 7};
  config.start_ms = ((9 * 60 + 5) * 60 + 7) * 1000LL + 300;
  plat::UseHeadlessBackend(config);
  RegisterStudent(155, 169);
  EXPECT_TRUE(SameFiles(FilesHere(dir_), FilesWith({NewStudent("Bo", "7 Mar 2026", "09:05:07")})));
}

TEST_F(StudentScreensTest, TheKeyboardModeComesBackAfterRegisterAndRename) {
  for (const uint8_t mode : {uint8_t{0}, uint8_t{1}}) {
    for (const char* script : {"type dih\nkey Esc Enter\n", "type dih\nkey Enter\n", "key Enter\n"}) {
      testsupport::TempDir fresh;
      Start(std::string(script) + "type d\nkey Esc Enter\n");
      CurrentStudentName.clear();
      ThaiKeyboardMode = mode;
      RegisterStudent(155, 169);
      EXPECT_EQ(ThaiKeyboardMode, mode) << script;
      if (CurrentStudentName.empty()) continue;
      ThaiKeyboardMode = mode;
      RenameStudent(155, 169);
      EXPECT_EQ(ThaiKeyboardMode, mode) << script;
    }
  }
}

TEST_F(StudentScreensTest, AnEmptyNameClosesTheWindowAndKeepsTheCurrentStudent) {
  Add({NewStudent("Ann")});
  const StudentFileBytes before = FilesHere(dir_);
  Start("key Enter\ntype x\n");
  CurrentStudentName = "Ann";
  ShowStudentName();
  RegisterStudent(155, 169);
  EXPECT_EQ(CurrentStudentName, "Ann");
  EXPECT_EQ(StudentBox(), StudentBoxFor("Ann"));
  EXPECT_TRUE(SameFiles(FilesHere(dir_), before));
  EXPECT_EQ(LastWindowLines()[0], "");
  // No warning waited for a key.
  uint8_t code = 0;
  ReadKeyCode(code);
  EXPECT_EQ(code, 'x');
}

TEST_F(StudentScreensTest, ANameAlreadyThereIsRefusedWithOneSpacePerMark) {
  Add({NewStudent(Tis("สมศักดิ์")), NewStudent("Ann")});
  const StudentFileBytes before = FilesHere(dir_);
  // สมศักดิ์, and then "ann", which differs in letter case only.
  Start("type l,LydfbN\nkey Enter\nkey Enter\nkey Esc\ntype ann\nkey Enter\n");
  CurrentStudentName = "Ann";
  ShowStudentName();
  RegisterStudent(155, 169);
  // ิ and ์ take a space each; ั does not here.
  EXPECT_EQ(LastWindowLines()[0], "  " + Tis("         ชื่อ \"สมศักดิ์\" มีอยู่ในแฟ้มข้อมูลแล้ว"));
  EXPECT_EQ(LastWindowLines()[1], Tis("          กรุณาเลือกรายการเลือกชื่อหรือลงทะเบียนในชื่อใหม่"));
  EXPECT_EQ(CurrentStudentName, "Ann");
  EXPECT_EQ(StudentBox(), StudentBoxFor("Ann"));
  EXPECT_TRUE(SameFiles(FilesHere(dir_), before));

  RegisterStudent(155, 169);
  EXPECT_EQ(CurrentStudentName, "ann");
  EXPECT_TRUE(SameFiles(FilesHere(dir_), FilesWith({NewStudent(Tis("สมศักดิ์")), NewStudent("Ann"), NewStudent("ann")})));
}

// 400 students: the data file is full.
std::vector<StudentRecord> FourHundred() {
  std::vector<StudentRecord> students;
  for (int i = 1; i <= 400; ++i) students.push_back(NewStudent("s" + std::to_string(i)));
  return students;
}

TEST_F(StudentScreensTest, FullFilesRefuseARegistration) {
  Add(FourHundred());
  const StudentFileBytes before = FilesHere(dir_);
  Start("key Esc\ntype new\nkey Enter\n");
  CurrentStudentName = "s7";
  RegisterStudent(155, 169);
  EXPECT_EQ(LastWindowLines()[0], Tis("    แฟ้มข้อมูลเต็ม !!!"));
  EXPECT_EQ(LastWindowLines()[1], Tis("     กรุณาเลือกรายการเลือกชื่อ"));
  EXPECT_EQ(CurrentStudentName, "s7");
  EXPECT_TRUE(SameFiles(FilesHere(dir_), before));
}

// --- Select ---------------------------------------------------------------------

struct SelectCase {
  const char* keys;
  const char* chosen;  // "" : the current student stays
};

void PrintTo(const SelectCase& c, std::ostream* os) { *os << c.keys; }

class StudentSelect : public StudentScreensTest, public ::testing::WithParamInterface<SelectCase> {};

TEST_P(StudentSelect, BrowsesInRegistrationOrderAndWrapsAround) {
  Add({NewStudent("Ann"), NewStudent(Tis("กร้")), NewStudent("Bob")});
  const StudentFileBytes before = FilesHere(dir_);
  Start(std::string("key ") + GetParam().keys + "\n");
  CurrentStudentName = "Ann";
  SelectStudent();
  const std::string chosen = *GetParam().chosen ? Tis(GetParam().chosen) : "Ann";
  EXPECT_EQ(CurrentStudentName, chosen);
  if (*GetParam().chosen) {
    EXPECT_EQ(StudentBox(), StudentBoxFor(chosen));
  }
  EXPECT_TRUE(SameFiles(FilesHere(dir_), before));
  EXPECT_EQ(CountColour(145, 105, 465, 300, 7), 321 * 196);
}

INSTANTIATE_TEST_SUITE_P(Keys, StudentSelect,
                         ::testing::Values(SelectCase{"Enter", "Ann"}, SelectCase{"Down Enter", "กร้"},
                                           SelectCase{"Down Down Down Enter", "Ann"}, SelectCase{"Up Enter", "Bob"},
                                           SelectCase{"Up Up Enter", "กร้"},
                                           // The letters H and P act as Up and Down.
                                           SelectCase{"P P H Enter", "กร้"}, SelectCase{"Tab Left x Down Enter", "กร้"},
                                           SelectCase{"Down Down Esc", ""}),
                         [](const ::testing::TestParamInfo<SelectCase>& case_info) {
                           return testsupport::CaseName(case_info.index, case_info.param.keys);
                         });

// The window's four buttons take clicks as their keys; a click on the list
// or the text beside the buttons is nothing.
TEST_F(StudentScreensTest, SelectButtonsTakeClicks) {
  struct Case {
    const char* script;
    const char* chosen;  // "" : the current student stays
  } cases[] = {
      {"click 330 252\nclick 265 252\n", "กร้"},                  // Down, Enter
      {"click 395 252\nclick 265 252\n", "Bob"},                 // Up, Enter
      {"click 330 252\nclick 200 252\n", ""},                    // Down, Esc
      {"click 300 200\nclick 320 270\nclick 265 252\n", "Ann"},  // nothing, nothing, Enter
  };
  Add({NewStudent("Ann"), NewStudent(Tis("กร้")), NewStudent("Bob")});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Start(c.script);
    CurrentStudentName = "Ann";
    SelectStudent();
    EXPECT_EQ(CurrentStudentName, *c.chosen ? Tis(c.chosen) : "Ann");
  }
}

TEST_F(StudentScreensTest, SelectWithOneStudentKeepsShowingIt) {
  Add({NewStudent("Ann")});
  Start("key Up Down Down Enter\n");
  SelectStudent();
  EXPECT_EQ(CurrentStudentName, "Ann");
}

TEST_F(StudentScreensTest, SelectWithNoStudentsWarns) {
  Start("key Enter\n");
  SelectStudent();
  EXPECT_EQ(LastWindowLines()[0], Tis("        ยังไม่มีรายชื่อในแฟ้มข้อมูล"));
  EXPECT_EQ(LastWindowLines()[1], Tis("    กรุณาเลือกรายการลงทะเบียนก่อน"));
  EXPECT_EQ(CurrentStudentName, "");
  EXPECT_EQ(CountColour(140, 170, 490, 300, 7), 351 * 131);
}

// A deletion whose compaction did not get through leaves the record marked
// deleted in the data file; the select window never offers it.
TEST_F(StudentScreensTest, SelectSkipsADeletedRecordLeftByAFailedCompaction) {
  Add({NewStudent("Ann"), NewStudent("Bob"), NewStudent("Cid")});
  ASSERT_EQ(DeleteStudent("Bob"), StudentDone);
  Start("key Down Enter\n");
  SelectStudent();
  EXPECT_EQ(CurrentStudentName, "Cid");
  // Two students: Down twice comes back to the first.
  Start("key Down Down Enter\n");
  SelectStudent();
  EXPECT_EQ(CurrentStudentName, "Ann");
}

// The list the select window browses goes stale when another tutor deletes
// a student meanwhile: it is made again, and no blank record is offered.
TEST_F(StudentScreensTest, SelectFollowsAnotherTutorsDeletion) {
  Add({NewStudent("Ann"), NewStudent("Bob"), NewStudent("Cid")});
  Start("key Down Down Enter\n");
  testsupport::RecordScreens();
  testsupport::OnKeyRecorded([](int key) {
    if (key != 0) return;
    ASSERT_EQ(DeleteStudent("Bob"), StudentDone);
    CompactStudentFiles();
  });
  SelectStudent();
  testsupport::OnKeyRecorded(nullptr);
  EXPECT_EQ(CurrentStudentName, "Cid");
}

// Another tutor on the same folder deleted or renamed the current student:
// the end of a lesson says that its progress could not be stored, a rename
// adds nobody, and no student is current afterwards.
TEST_F(StudentScreensTest, AStudentGoneFromTheFilesIsNamedInAWarning) {
  Add({NewStudent("Ann"), NewStudent("Bob")});
  // Gone while the lesson runs: the other tutor deletes Ann as this one
  // reads the key that ends the lesson.
  Start("key Esc\nkey Enter\n");
  testsupport::RecordScreens();
  testsupport::OnKeyRecorded([](int key) {
    if (key != 0) return;
    ASSERT_EQ(DeleteStudent("Ann"), StudentDone);
    CompactStudentFiles();
  });
  CurrentStudentName = "Ann";
  ShowStudentName();
  RunLesson(Course::Thai);
  testsupport::OnKeyRecorded(nullptr);
  EXPECT_EQ(LastWindowLines()[0], Tis("      ไม่พบชื่อ \"Ann\" ในแฟ้มข้อมูล"));
  EXPECT_EQ(LastWindowLines()[1], Tis("     ผลการเรียนครั้งนี้จึงไม่ได้บันทึกไว้"));
  EXPECT_EQ(CurrentStudentName, "");
  EXPECT_EQ(FindStudent("Ann"), 1);
  const StudentFileBytes before = FilesHere(dir_);

  // Gone before a lesson or a rename starts: nothing runs, nothing is added.
  Start("key Enter\n");
  CurrentStudentName = "Ann";
  RunLesson(Course::English);
  EXPECT_EQ(LastWindowLines()[1], Tis("     กรุณาเลือกรายการเลือกชื่อ"));
  EXPECT_EQ(CurrentStudentName, "");
  Start("key Esc\ntype Anna\nkey Enter Enter\n");
  CurrentStudentName = "Ann";
  RenameStudent(155, 169);
  EXPECT_EQ(LastWindowLines()[1], Tis("     กรุณาเลือกรายการเลือกชื่อ"));
  EXPECT_EQ(CurrentStudentName, "");
  EXPECT_TRUE(SameFiles(FilesHere(dir_), before));
  EXPECT_EQ(FindStudent("Anna"), 1);
}

// --- Rename ---------------------------------------------------------------------

TEST_F(StudentScreensTest, RenameKeepsDateTimeAndProgressAndPutsTheStudentLast) {
  StudentRecord ann = NewStudent("Ann", "1 Feb 2025", "08:07:06");
  ann.ThiPage = 12;
  ann.EngPage = 3;
  ann.ThiLesso = 2;
  ann.EngLesso = 1;
  ann.ThiSpeed = 31.5;
  ann.EngSpeed = 12.25;
  const StudentRecord bob = NewStudent("Bob");
  Add({ann, bob});
  Start("type dih\nkey Enter\n");
  CurrentStudentName = "Ann";
  RenameStudent(155, 169);
  EXPECT_EQ(CurrentStudentName, Tis("กร้"));
  StudentRecord renamed = ann;
  renamed.Name = Tis("กร้");
  EXPECT_TRUE(SameFiles(FilesHere(dir_), FilesWith({bob, renamed})));
  EXPECT_EQ(StudentBox(), StudentBoxFor(Tis("กร้")));
  EXPECT_EQ(CountColour(153, 167, 457, 294, 7), 305 * 128);
}

// A rename stopped at any file operation leaves the student under the old
// name or the new one (or both, until the next compaction), never under
// neither.
TEST_F(StudentScreensTest, RenameStoppedAnywhereLosesNoOne) {
  const StudentRecord ann = NewStudent("Ann");
  Add({ann, NewStudent("Bob")});
  const StudentFileBytes before = FilesHere(dir_);
  bool completed = false;
  for (int k = 0; !completed && k < 200; ++k) {
    dir_.Write("Student.dtb", before.dtb);
    dir_.Write("Student.idx", before.idx);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      Start("key Esc\ntype Anna\nkey Enter\n");
      CurrentStudentName = "Ann";
      plat::InjectFileFault(k);
      RenameStudent(155, 169);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "fault at operation " << k;
    completed = WEXITSTATUS(status) == 0;
    const bool old_name = FindStudent("Ann") == StudentDone;
    const bool new_name = FindStudent("Anna") == StudentDone;
    EXPECT_TRUE(old_name || new_name) << "the student is lost after a stop at operation " << k;
    EXPECT_EQ(FindStudent("Bob"), StudentDone) << k;
    if (completed) {
      EXPECT_FALSE(old_name);
      EXPECT_TRUE(new_name);
    }
  }
  EXPECT_TRUE(completed);
}

TEST_F(StudentScreensTest, RenameToATakenNameOrItsOwnNameChangesNothing) {
  Add({NewStudent("Ann"), NewStudent(Tis("กิ้ม"))});
  const StudentFileBytes before = FilesHere(dir_);
  Start("type dbh,\nkey Enter Enter\nkey Esc\ntype Ann\nkey Enter Enter\nkey Enter\n");
  CurrentStudentName = "Ann";
  ShowStudentName();
  RenameStudent(155, 169);
  EXPECT_EQ(LastWindowLines()[0], "  " + Tis("         ชื่อ \"กิ้ม\" มีอยู่ในแฟ้มข้อมูลแล้ว"));
  EXPECT_EQ(LastWindowLines()[1], Tis("    กรุณาใช้ชื่อใหม่"));
  EXPECT_EQ(CurrentStudentName, "Ann");
  EXPECT_EQ(StudentBuffer.Name, "Ann");
  EXPECT_TRUE(SameFiles(FilesHere(dir_), before));
  EXPECT_EQ(StudentBox(), StudentBoxFor("Ann"));

  RenameStudent(155, 169);
  EXPECT_EQ(LastWindowLines()[0], "         " + Tis("ชื่อ \"Ann\" มีอยู่ในแฟ้มข้อมูลแล้ว"));
  EXPECT_EQ(CurrentStudentName, "Ann");
  EXPECT_TRUE(SameFiles(FilesHere(dir_), before));

  // An empty line leaves everything as it was, without a message.
  RenameStudent(155, 169);
  EXPECT_EQ(CurrentStudentName, "Ann");
  EXPECT_EQ(LastWindowLines()[0], "");
  EXPECT_TRUE(SameFiles(FilesHere(dir_), before));
}

// Full files refuse a rename before the old record is touched, so the
// student is never lost: 400 students, or a chain that needs an overflow
// bucket when none is left.
TEST_F(StudentScreensTest, RenameIntoFullFilesIsRefusedAndLosesNoOne) {
  Add(FourHundred());
  const StudentFileBytes before = FilesHere(dir_);
  Start("key Esc\ntype new\nkey Enter Enter\n");
  CurrentStudentName = "s400";
  ShowStudentName();
  RenameStudent(155, 169);
  EXPECT_EQ(LastWindowLines()[0], Tis("    แฟ้มข้อมูลเต็ม !!!"));
  EXPECT_EQ(LastWindowLines()[1], Tis("     กรุณาเลือกรายการเลือกชื่อ"));
  EXPECT_EQ(CurrentStudentName, "s400");
  EXPECT_EQ(FindStudent("s400"), StudentDone);
  EXPECT_TRUE(SameFiles(FilesHere(dir_), before));
  EXPECT_EQ(StudentBox(), StudentBoxFor("s400"));
}

TEST_F(StudentScreensTest, RenameIntoAFullChainIsRefusedAndLosesNoOne) {
  // Twenty-four names of one bucket: twenty-three fill it, the last would
  // need an overflow bucket. The index header then hands out none.
  std::vector<std::string> names;
  for (int i = 0; names.size() < 24; ++i)
    if (StudentHash("p" + std::to_string(i)) == 27) names.push_back("p" + std::to_string(i));
  std::vector<StudentRecord> students;
  for (size_t i = 0; i < 23; ++i) students.push_back(NewStudent(names[i]));
  students.push_back(NewStudent("Ann"));
  Add(students);
  std::string idx = dir_.Read("Student.idx");
  idx[533] = 121;
  idx[534] = 0;
  dir_.Write("Student.idx", idx);
  EXPECT_FALSE(StudentWouldFit(names[23]));
  EXPECT_TRUE(StudentWouldFit("Zed"));
  const StudentFileBytes before = FilesHere(dir_);

  Start("key Esc\ntype " + names[23] + "\nkey Enter Enter\n");
  CurrentStudentName = "Ann";
  RenameStudent(155, 169);
  EXPECT_EQ(LastWindowLines()[0], Tis("    แฟ้มข้อมูลเต็ม !!!"));
  EXPECT_EQ(CurrentStudentName, "Ann");
  EXPECT_EQ(FindStudent("Ann"), StudentDone);
  EXPECT_TRUE(SameFiles(FilesHere(dir_), before));
}

// --- Delete ---------------------------------------------------------------------

TEST_F(StudentScreensTest, DeleteAsksWithTheNameAndCompactsTheFiles) {
  Add({NewStudent("Ann"), NewStudent(Tis("กัน")), NewStudent("Bob")});
  Start("key Esc\nkey Enter\n");
  CurrentStudentName = Tis("กัน");
  ShowStudentName();
  // Esc: nothing changes.
  const StudentFileBytes before = FilesHere(dir_);
  ConfirmDeleteStudent();
  EXPECT_EQ(LastWindowLines()[0], Tis("    ต้องการลบชื่อ ?"));
  EXPECT_EQ(LastWindowLines()[1], Tis(" \"กัน\""));  // MAI HAN-AKAT counts here
  EXPECT_EQ(CurrentStudentName, Tis("กัน"));
  EXPECT_TRUE(SameFiles(FilesHere(dir_), before));
  // Enter on OK: the student goes, the others keep their order.
  ConfirmDeleteStudent();
  EXPECT_EQ(CurrentStudentName, "");
  EXPECT_EQ(StudentBox(), StudentBoxFor(""));
  EXPECT_TRUE(SameFiles(FilesHere(dir_), FilesWith({NewStudent("Ann"), NewStudent("Bob")})));
  EXPECT_EQ(Tones(1000), 0);  // sound is off
  EXPECT_EQ(Tones(500), 0);
}

TEST_F(StudentScreensTest, DeletingANameMissingFromTheFilesSoundsALongToneAndClearsIt) {
  Add({NewStudent("Ann")});
  Start("key 9\n");
  CurrentStudentName = "Gone";
  ConfirmDeleteStudent();
  EXPECT_EQ(CurrentStudentName, "");
  ASSERT_EQ(Tones(1000), 1);
  const auto& tones = plat::HeadlessTones();
  EXPECT_EQ(tones.back().at_ms - tones[tones.size() - 2].at_ms, 2000);
  EXPECT_TRUE(SameFiles(FilesHere(dir_), FilesWith({NewStudent("Ann")})));
}

// --- Without a current student ------------------------------------------------

TEST_F(StudentScreensTest, CommandsThatNeedAStudentWarnWhenNoneIsCurrent) {
  Add({NewStudent("Ann")});
  const StudentFileBytes before = FilesHere(dir_);
  using Command = void (*)();
  const Command commands[] = {ConfirmDeleteStudent, [] { RenameStudent(155, 169); },
                              [] { EXPECT_FALSE(RequireCurrentStudent()); }};
  for (const Command command : commands) {
    Start("key Enter\ntype x\n");
    ThaiKeyboardMode = 1;
    command();
    EXPECT_EQ(LastWindowLines()[0], Tis("        ยังไม่มีการลงทะเบียนหรือการเลือกชื่อ"));
    EXPECT_EQ(LastWindowLines()[1], Tis("        กรุณาเลือกรายการลงทะเบียนหรือรายการเลือกชื่อก่อน"));
    EXPECT_EQ(ThaiKeyboardMode, 1);
    // The warning took one key and left light grey behind.
    EXPECT_EQ(CountColour(140, 170, 490, 300, 7), 351 * 131);
    uint8_t code = 0;
    ReadKeyCode(code);
    EXPECT_EQ(code, 'x');
    EXPECT_TRUE(SameFiles(FilesHere(dir_), before));
  }
  Start("");
  CurrentStudentName = "Ann";
  EXPECT_TRUE(RequireCurrentStudent());
}

// --- Date and time texts ---------------------------------------------------------

TEST(StudentTexts, DayWithoutLeadingZeroAndTimeInTwoDigitParts) {
  struct Case {
    plat::CalendarDate date;
    int64_t ms;
    const char* date_text;
    const char* time_text;
  };
  const Case cases[] = {
      {{2026, 1, 5}, ((9 * 60 + 5) * 60 + 7) * 1000LL + 500, "5 Jan 2026", "09:05:07"},
      {{1999, 12, 31}, ((23 * 60 + 59) * 60 + 58) * 1000LL + 100, "31 Dec 1999", "23:59:58"},
      {{2024, 2, 9}, 0, "9 Feb 2024", "00:00:00"},
      {{2030, 10, 10}, ((10 * 60 + 10) * 60 + 10) * 1000LL + 990, "10 Oct 2030", "10:10:10"},
  };
  for (const Case& c : cases) {
    plat::HeadlessConfig config;
    config.date = c.date;
    config.start_ms = c.ms;
    plat::UseHeadlessBackend(config);
    EXPECT_EQ(DateText(), c.date_text);
    EXPECT_EQ(TimeText(), c.time_text);
  }
}

// --- Screens as they look -------------------------------------------------------

TEST_F(StudentScreensTest, RegisterWindowWithAHalfTypedThaiName) {
  // สมศักดิ, the last mark still to come.
  // A dropped Tab a tick later shows the cursor lit.
  Start("type l,Lydfb\nwait 55\nkey Tab\nshot register\nkey Enter\n");
  RegisterStudent(155, 169);
  testsupport::ShowPixels(testsupport::LoadPng("register"));
  EXPECT_TRUE(testsupport::MatchesGolden("students-register"));
}

TEST_F(StudentScreensTest, SelectWindowShowingTheSecondOfThreeStudents) {
  Add({NewStudent("Ann"), NewStudent(Tis("สมศักดิ์")), NewStudent("Bob")});
  Start("key Down\nshot select\nkey Esc\n");
  CurrentStudentName = "Ann";
  ShowStudentName();
  SelectStudent();
  testsupport::ShowPixels(testsupport::LoadPng("select"));
  EXPECT_TRUE(testsupport::MatchesGolden("students-select"));
}

// --- Through the whole tutor ----------------------------------------------------

TEST(StudentScreensReplay, RegistersThroughTheFileMenuAndKeepsAWindowClosedMidwayHarmless) {
  testsupport::TempDir dir;
  // Title, tip, File menu: register กร้ and, in English, Ann; then select
  // the first again; then close the window while typing a third name.
  const std::string script =
      "key Space Enter\nkey Alt+F Enter\ntype dih\nkey Enter\n"
      "key Enter Esc\ntype Ann\nkey Enter\n"
      "key Down Enter Enter\n"
      "key Up Enter\ntype xyz\n";
  EXPECT_EQ(testsupport::RunReplay(script), 0) << dir.Read("replay.err");
  EXPECT_TRUE(SameFiles(FilesHere(dir), FilesWith({NewStudent(Tis("กร้")), NewStudent("Ann")})));
}

}  // namespace
