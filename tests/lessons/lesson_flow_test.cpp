// The lesson commands end to end: the whole tutor typed by a key script over
// the delivered courses and over small courses written for each case, with
// the student's record checked byte for byte afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lessons/lesson_files.h"
#include "lessons/lesson_flow.h"
#include "screen/markup.h"
#include "screen/tis620.h"
#include "tests/support/flow_support.h"
#include "tests/support/support.h"

namespace {

using flowtest::Progress;
using testsupport::TempDir;

// Past the title and the tip, the first student selected; the File menu is
// open again afterwards.
const std::string SelectFirst = "key Space Space\nkey Alt+F Down Enter Enter\n";
const std::string ThaiLesson = SelectFirst + "key Alt+L Enter\n";
const std::string EnglishLesson = SelectFirst + "key Alt+L Down Enter\n";

const std::string SoundOn = flowtest::Settings(1, 1, 1, 1, 0);
const std::string SoundOff = flowtest::Settings(1, 0, 1, 1, 0);

// Exercise 1 of the fixture courses: one line of four Thai letters, typed
// fast enough on the first try.
const std::vector<std::string> ShortExercise = {Tis("กกกก")};
const char* const PassShortExercise = "key Space\ntype dddd\nkey Space\nkey Space\n";

// The fixture Thai course: 90 numbered pages, the exercises of `exercises`
// in Exc.thi, and extra lines on some pages.
void WriteThaiCourse(const TempDir& dir, const std::vector<flowtest::PageExtra>& extras,
                     const std::vector<std::vector<std::string>>& exercises = {ShortExercise}) {
  dir.Write("Intro.thi", flowtest::NumberedIntro(90, extras));
  dir.Write("Exc.thi", flowtest::MarkedFile(exercises, "[EXC]"));
}

// Which page of a numbered course the shot shows: its first text row
// compared with "Page k" drawn here on an empty page.
int ShownPage(const std::string& shot_name, int last_page = 90) {
  const std::vector<uint8_t> shot = testsupport::LoadPng(shot_name);
  testsupport::StartHeadless();
  for (int k = 1; k <= last_page; ++k) {
    DrawPageFrame();
    DrawMarkup(10, 6, "\0036\003Page " + std::to_string(k), true);
    if (testsupport::SameArea(shot, 33, 103, 602, 380)) return k;
  }
  return -1;
}

// The 60-letter line of the speed cases typed with a pause before its last
// key, then the keys that close the marked line and the result window. With
// the key flashes the pauses make about 49 and 36 seconds from the first key
// to the last: 18 and 25 words per minute, each in the middle of its range.
constexpr int LineWaitFor18_ms = 43000;
constexpr int LineWaitFor25_ms = 29500;
std::string TypedLine(int wait_ms) {
  return "type " + std::string(59, 'd') + "\nwait " + std::to_string(wait_ms) + "\nkey d\nkey Space\nkey Space\n";
}

struct LessonRun {
  int exit_code;
  std::string record;  // record 1 of Student.dtb afterwards
};

LessonRun RunLessonScript(const TempDir& dir, const std::string& script) {
  const int code = testsupport::RunReplay(script, "--shots . --tones tones.log");
  EXPECT_EQ(dir.Read("replay.err"), "");
  return {code, flowtest::StoredRecord(dir, 1)};
}

// A new student starts on page 1; Esc on page 5 keeps page 5 of lesson 0,
// and the next lesson opens there again.
TEST(LessonFlowTest, ResumesOnThePageLeftWithEsc) {
  TempDir dir;
  WriteThaiCourse(dir, {});
  flowtest::StoreStudents({{"ab", Progress{}}});
  const std::string before = flowtest::StoredRecord(dir, 1);

  LessonRun run = RunLessonScript(dir, ThaiLesson + "shot first\nkey PgDn PgDn Enter PgDn\nshot fifth\nkey Esc\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(ShownPage("first"), 1);
  EXPECT_EQ(ShownPage("fifth"), 5);
  EXPECT_EQ(run.record, flowtest::WithProgress(before, true, 5, 0, 0.0)) << flowtest::Describe(run.record, true);

  run = RunLessonScript(dir, ThaiLesson + "shot again\nkey Esc\n");
  EXPECT_EQ(ShownPage("again"), 5);
  EXPECT_EQ(run.record, flowtest::WithProgress(before, true, 5, 0, 0.0));
}

// The English lesson keeps its own page and leaves the Thai fields alone.
TEST(LessonFlowTest, EnglishLessonKeepsEnglishFields) {
  TempDir dir;
  dir.Write("Intro.ENG", flowtest::NumberedIntro(73));
  Progress p;
  p.thi_page = 20;
  p.thi_lesso = 1;
  p.thi_speed = 31;
  flowtest::StoreStudents({{"ab", p}});
  const std::string before = flowtest::StoredRecord(dir, 1);

  const LessonRun run = RunLessonScript(dir, EnglishLesson + "key PgDn PgDn\nshot third\nkey Esc\n");
  EXPECT_EQ(ShownPage("third", 73), 3);
  EXPECT_EQ(run.record, flowtest::WithProgress(before, false, 3, 0, 0.0)) << flowtest::Describe(run.record, false);
  EXPECT_EQ(dir.Read("KLtt.ini")[0], 0) << "the English lesson leaves the English keyboard mode";
}

// The page keys by their codes: Enter and Page Down (and Q) forward, Page
// Up (and I) back, never below page 1, where a beep sounds with sound on.
TEST(LessonFlowTest, PageKeys) {
  struct Case {
    const char* what;
    int16_t start;
    std::string settings;
    std::string keys;
    int16_t stored;
    int beeps_2000;
  };
  const Case cases[] = {
      {"Page Down and Enter", 1, SoundOn, "key PgDn Enter PgDn", 4, 0},
      {"Q like Page Down, I like Page Up", 1, SoundOn, "key Q Q Q I", 3, 0},
      {"Page Up goes back", 7, SoundOn, "key PgUp PgUp", 5, 0},
      {"Page Up on page 1 beeps and stays", 1, SoundOn, "key PgUp PgDn PgUp PgUp", 1, 2},
      {"no beep with sound off", 1, SoundOff, "key PgUp I", 1, 0},
      {"other keys are ignored", 2, SoundOn, "key Space a q i Down Up Home End Backspace", 2, 0},
      // The two labels under the page take the clicks of their keys.
      {"clicks on Next and Previous", 1, SoundOn, "click 160 410\nclick 52 401\nclick 269 419\nclick 465 410", 3, 0},
      {"Previous clicked on page 1 beeps", 1, SoundOn, "click 579 419\nclick 160 410", 2, 1},
      {"clicks on the page, between and under the labels take nothing", 2, SoundOn,
       "click 300 200\nclick 310 410\nclick 160 430\nclick 465 395", 2, 0},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteThaiCourse(dir, {});
    dir.Write("KLtt.ini", c.settings);
    Progress p;
    p.thi_page = c.start;
    flowtest::StoreStudents({{"ab", p}});
    const std::string before = flowtest::StoredRecord(dir, 1);

    const LessonRun run = RunLessonScript(dir, ThaiLesson + c.keys + "\nshot last\nkey Esc\n");
    EXPECT_EQ(run.exit_code, 0) << c.what;
    EXPECT_EQ(ShownPage("last"), c.stored) << c.what;
    EXPECT_EQ(run.record, flowtest::WithProgress(before, true, c.stored, 0, 0.0))
        << c.what << ": " << flowtest::Describe(run.record, true);
    EXPECT_EQ(flowtest::Count(flowtest::TonesOn(dir), 2000), c.beeps_2000) << c.what;
  }
}

// A completed exercise moves on to the next page without a key; Esc inside
// an exercise stops the lesson on the exercise's page. The short line typed
// within a second makes 60 words per minute, the best of lesson 0.
TEST(LessonFlowTest, ExercisePages) {
  struct Case {
    const char* what;
    std::string keys;
    int16_t stored;
    double speed;
  };
  const Case cases[] = {
      {"completed, then Esc on the next page", std::string(PassShortExercise) + "key Esc", 4, 60.0},
      {"completed, then Enter", std::string(PassShortExercise) + "key Enter Esc", 5, 60.0},
      {"Esc before the first key", "key Space Esc", 3, 0.0},
      {"Esc in the result window of the passed line", "key Space\ntype dddd\nkey Space\nkey Esc", 3, 60.0},
      {"Esc while typing", "key Space\ntype dd\nkey Esc", 3, 0.0},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteThaiCourse(dir, {{3, "[EXC]"}, {3, "After"}});
    Progress p;
    p.thi_page = 3;
    flowtest::StoreStudents({{"ab", p}});
    const std::string before = flowtest::StoredRecord(dir, 1);

    const LessonRun run = RunLessonScript(dir, ThaiLesson + c.keys + "\n");
    EXPECT_EQ(run.exit_code, 0) << c.what;
    EXPECT_EQ(run.record, flowtest::WithProgress(before, true, c.stored, 0, c.speed))
        << c.what << ": " << flowtest::Describe(run.record, true);
  }
}

// The stored speed is the best of the stored lesson: with lesson 3 and 20
// words per minute stored, lines at 18 and then 25 words per minute keep 25
// when the run ends in lesson 3, and a run that goes on into lesson 4 (or
// back into lesson 2) stores that lesson with speed 0.
TEST(LessonFlowTest, BestSpeedOfTheStoredLesson) {
  // Fifteen Thai words (60 letters) on page 36, the last page but one of
  // lesson 3; 18 words per minute is below the minimum of 25, so the line is
  // typed again.
  std::string thai_line;
  for (int i = 0; i < 60; ++i) thai_line += Tis("ก");
  const std::string at_18 = TypedLine(LineWaitFor18_ms), at_25 = TypedLine(LineWaitFor25_ms);
  struct Case {
    const char* what;
    int16_t start;
    std::string keys;
    int16_t page, lesson;
    double speed;
  };
  const Case cases[] = {
      {"ends in lesson 3", 36, "key Space\n" + at_18 + at_25 + "key Esc", 37, 3, 25.0},
      {"goes on into lesson 4", 36, "key Space\n" + at_18 + at_25 + "key PgDn Esc", 38, 4, 0.0},
      {"a slower line keeps the stored best", 36, "key Space\n" + at_18 + "key Esc", 36, 3, 20.0},
      {"back into lesson 2", 31, "key PgUp Esc", 30, 2, 0.0},
      {"no line typed, same lesson", 32, "key Esc", 32, 3, 20.0},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteThaiCourse(dir, {{36, "[EXC]"}}, {{thai_line}});
    Progress p;
    p.thi_page = c.start;
    p.thi_lesso = 3;
    p.thi_speed = 20;
    flowtest::StoreStudents({{"ab", p}});
    const std::string before = flowtest::StoredRecord(dir, 1);

    const LessonRun run = RunLessonScript(dir, ThaiLesson + c.keys + "\n");
    EXPECT_EQ(run.record, flowtest::WithProgress(before, true, c.page, c.lesson, c.speed))
        << c.what << ": " << flowtest::Describe(run.record, true);
  }
}

// Enter on the last page stores the end page (91 Thai, 74 English) with the
// lesson of that page: the lesson table gives the end page the last lesson,
// so a student who finishes keeps the best speed of that lesson. From then
// on the lesson command only beeps, whatever the sound setting, and leaves
// the record alone.
TEST(LessonFlowTest, EndOfTheCourse) {
  ASSERT_EQ(ThaiLessonOfPage(91), 14);
  ASSERT_EQ(EnglishLessonOfPage(74), 12);
  struct Case {
    const char* what;
    bool thai;
    Progress start;
    std::string lesson_keys;
    int16_t end_page, lesson;
    double speed;
  };
  const Case cases[] = {
      {"Thai, same lesson", true, {90, 1, 14, 0, 30.0, 0.0}, ThaiLesson, 91, 14, 30.0},
      {"Thai, from another lesson", true, {90, 1, 13, 0, 30.0, 0.0}, ThaiLesson, 91, 14, 0.0},
      {"English", false, {1, 73, 0, 12, 0.0, 41.0}, EnglishLesson, 74, 12, 41.0},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.Write("KLtt.ini", SoundOff);
    dir.Write("Intro.thi", flowtest::NumberedIntro(90));
    dir.Write("Intro.ENG", flowtest::NumberedIntro(73));
    flowtest::StoreStudents({{"ab", c.start}});
    const std::string before = flowtest::StoredRecord(dir, 1);

    // Enter on the last page, then the same lesson item once more.
    LessonRun run = RunLessonScript(dir, c.lesson_keys + "key Enter\nkey Enter\nshot after\n");
    const std::string finished = flowtest::WithProgress(before, c.thai, c.end_page, c.lesson, c.speed);
    EXPECT_EQ(run.record, finished) << c.what << ": " << flowtest::Describe(run.record, c.thai);
    EXPECT_EQ(flowtest::TonesOn(dir), std::vector<int>{2000}) << c.what;

    // The next run: only the beep, nothing drawn, nothing stored.
    dir.Write("tones.log", "");
    run = RunLessonScript(dir, c.lesson_keys + "shot refused\n");
    EXPECT_EQ(run.record, finished) << c.what;
    EXPECT_EQ(flowtest::TonesOn(dir), std::vector<int>{2000}) << c.what;
    testsupport::StartHeadless();
    testsupport::ShowPixels(testsupport::LoadPng("refused"));
    EXPECT_EQ(testsupport::CountColour(33, 103, 602, 380, 2), 0) << c.what << ": no page drawn";
  }
}

// The home-row screen of the delivered Thai course (page 9): the key that
// closes the chart is read by the page, so Page Down goes straight on and
// any other key is dropped there.
TEST(LessonFlowTest, HomeRowChart) {
  struct Case {
    const char* key;
    int16_t stored;
  };
  // A click on the Next label while the chart shows is no key: the
  // chart is drawn over it.
  const Case cases[] = {{"key PgDn", 10}, {"key Enter", 10}, {"key a", 9}, {"key Esc", 9}, {"click 160 410", 9}};
  for (const Case& c : cases) {
    TempDir dir;
    Progress p;
    p.thi_page = 9;
    flowtest::StoreStudents({{"ab", p}});
    const std::string before = flowtest::StoredRecord(dir, 1);

    const LessonRun run = RunLessonScript(dir, ThaiLesson + c.key + "\nkey Esc\n");
    EXPECT_EQ(run.record, flowtest::WithProgress(before, true, c.stored, 0, 0.0))
        << c.key << ": " << flowtest::Describe(run.record, true);
  }
}

TEST(LessonFlowTest, HomeRowChartScreen) {
  TempDir dir;
  Progress p;
  p.thi_page = 9;
  flowtest::StoreStudents({{"ab", p}});
  RunLessonScript(dir, ThaiLesson + "shot chart\nkey Esc\n");
  testsupport::StartHeadless();
  testsupport::ShowPixels(testsupport::LoadPng("chart"));
  EXPECT_TRUE(testsupport::MatchesGolden("flow-home-row"));
}

// Closing the window (the script running out) on a page or inside an
// exercise leaves the lesson as Esc does: the page is stored and KLtt.ini
// is written, with the keyboard mode the lesson set.
TEST(LessonFlowTest, ClosingTheWindowKeepsTheProgress) {
  struct Case {
    const char* what;
    int16_t start;
    std::string keys;
    int16_t stored;
  };
  const Case cases[] = {
      {"on a page", 1, "key PgDn\n", 2},
      {"before the exercise's first key", 1, "key PgDn PgDn\nkey Space\n", 3},
      {"in the middle of a line", 1, "key PgDn PgDn\nkey Space\ntype dd\n", 3},
      {"in the result window", 1, "key PgDn PgDn\nkey Space\ntype dddd\nkey Space\n", 3},
      {"on the home-row chart", 5, "", 5},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteThaiCourse(dir, {{3, "[EXC]"}, {5, "[PanYow]"}});
    dir.Write("KLtt.ini", flowtest::Settings(0, 1, 4, 2, 7));
    Progress p;
    p.thi_page = c.start;
    flowtest::StoreStudents({{"ab", p}});
    const std::string before = flowtest::StoredRecord(dir, 1);

    const LessonRun run = RunLessonScript(dir, ThaiLesson + c.keys);
    EXPECT_EQ(run.exit_code, 0) << c.what;
    EXPECT_EQ(flowtest::Int16At(run.record, 44), c.stored) << c.what;
    EXPECT_EQ(run.record.substr(0, 44), before.substr(0, 44)) << c.what;
    EXPECT_EQ(dir.Read("KLtt.ini"), flowtest::Settings(1, 1, 4, 2, 8)) << c.what;
  }
}

// The first page of each delivered course, as the student sees it.
TEST(LessonFlowTest, FirstPagesOfTheDeliveredCourses) {
  struct Case {
    const char* golden;
    std::string lesson;
  };
  const Case cases[] = {{"flow-thai-page1", ThaiLesson}, {"flow-english-page1", EnglishLesson}};
  for (const Case& c : cases) {
    TempDir dir;
    flowtest::StoreStudents({{"ab", Progress{}}});
    RunLessonScript(dir, c.lesson + "shot page\nkey Esc\n");
    testsupport::StartHeadless();
    testsupport::ShowPixels(testsupport::LoadPng("page"));
    EXPECT_TRUE(testsupport::MatchesGolden(c.golden));
  }
}

}  // namespace

namespace {

// Which page of the delivered English course the shot shows: the page area
// compared with each page drawn here as the lesson draws it.
int ShownEnglishPage(const std::string& shot_name) {
  const std::vector<uint8_t> shot = testsupport::LoadPng(shot_name);
  testsupport::StartHeadless();
  plat::TextFile file;
  plat::OpenTextFile(file, IntroFileName(Course::English));
  int found = -1;
  for (int16_t k = 1; k <= 73 && found < 0; ++k) {
    plat::RewindTextFile(file);
    int16_t before = 0;
    if (!FindPage(file, k, before)) break;
    DrawPageFrame();
    std::string line;
    for (int row = 6; ReadLessonLine(file, line) && !IsPageMarker(line); ++row) {
      if (!IsExerciseMarker(line) && !IsHomeRowMarker(line)) DrawMarkup(10, row, "\0036\x03" + line, true);
    }
    if (testsupport::SameArea(shot, 33, 103, 602, 380)) found = k;
  }
  plat::CloseTextFile(file);
  return found;
}

// The delivered English course around the finger chart, as its pages tell
// the student: page 4 announces the chart and says to close it with the
// space bar, which leaves the rest of page 5 on the screen; Enter or Page
// Down on the chart goes straight past page 5 to the finger notes of page 6,
// so page 5 holds nothing that page 6 and the chart do not say.
TEST(LessonFlowTest, DeliveredEnglishFingerChartPages) {
  struct Case {
    const char* closing_key;
    int shown;
  };
  for (const Case& c : {Case{"Enter", 6}, Case{"PgDn", 6}, Case{"Space", 5}}) {
    TempDir dir;
    Progress p;
    p.eng_page = 4;
    flowtest::StoreStudents({{"ab", p}});
    RunLessonScript(
        dir, EnglishLesson + "shot before\nkey Enter\nshot chart\nkey " + c.closing_key + "\nshot after\nkey Esc\n");
    EXPECT_EQ(ShownEnglishPage("before"), 4) << c.closing_key;
    EXPECT_EQ(ShownEnglishPage("chart"), -1) << c.closing_key << ": the chart covers the page";
    EXPECT_EQ(ShownEnglishPage("after"), c.shown) << c.closing_key;
  }
}

}  // namespace
