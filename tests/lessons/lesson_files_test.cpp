/*
 * Checks the reading of lesson text files: which lines count as markers, how a page or exercise is
 * found by counting markers, and which lesson a page number belongs to. The fixture writes small
 * CR LF files into a temporary directory and reads them through one shared file handle. Searches
 * leave that handle just behind the marker they found, so the reads that follow return the lines
 * of that page or exercise. The page-to-lesson tests need no file and compare plain functions with
 * tables of page ranges.
 */
#include "lessons/lesson_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/support.h"

namespace {

// DOS text: every line closed by CR LF.
std::string Dos(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

class LessonFilesTest : public ::testing::Test {
 protected:
  testsupport::TempDir dir{false};
  plat::TextFile file;

  void Open(const std::string& name, const std::vector<std::string>& lines) {
    dir.Write(name, Dos(lines));
    plat::OpenTextFile(file, name);
  }
  // Runs after each test, so a test closes the handle itself only when it opens a second file in
  // between.
  void TearDown() override { plat::CloseTextFile(file); }

  // The lines of page k up to its closing "[Page]" line.
  std::vector<std::string> Page(int16_t k, int16_t& exercises_before) {
    // FindPage counts markers from the current position, so without the rewind a second call would
    // number pages from wherever the previous one stopped.
    plat::RewindTextFile(file);
    EXPECT_TRUE(FindPage(file, k, exercises_before)) << "page " << k;
    std::vector<std::string> lines;
    std::string line;
    while (ReadLessonLine(file, line) && !IsPageMarker(line)) lines.push_back(line);
    return lines;
  }
};

// A marker has to be the whole line in exact case; one space before or after it makes the line
// ordinary text.
TEST(LessonMarkers, OnlyTheExactBytesAreMarkers) {
  struct Case {
    const char* line;
    bool page, exercise, home_row;
  };
  const Case cases[] = {
      {"[Page]", true, false, false},     {"[Page] ", false, false, false},  {" [Page]", false, false, false},
      {"[page]", false, false, false},    {"[PAGE]", false, false, false},   {"[EXC]", false, true, false},
      {"[EXC] ", false, false, false},    {"[exc]", false, false, false},    {"[PanYow]", false, false, true},
      {"[PanYow] ", false, false, false}, {"[panyow]", false, false, false}, {"", false, false, false},
  };
  for (const Case& c : cases) {
    // Each line goes through all three predicates, which also proves that a marker of one kind is
    // not taken for another.
    EXPECT_EQ(IsPageMarker(c.line), c.page) << '"' << c.line << '"';
    EXPECT_EQ(IsExerciseMarker(c.line), c.exercise) << '"' << c.line << '"';
    EXPECT_EQ(IsHomeRowMarker(c.line), c.home_row) << '"' << c.line << '"';
  }
}

TEST_F(LessonFilesTest, NearMarkersArePageTextAndDoNotEndThePage) {
  Open("Intro.thi", {"[Page]", "one", "[Page] ", "[page]", "two", "[Page]", "next", "[Page]"});
  int16_t e = -1;
  EXPECT_EQ(Page(1, e), (std::vector<std::string>{"one", "[Page] ", "[page]", "two"}));
  EXPECT_EQ(Page(2, e), std::vector<std::string>{"next"});
}

TEST_F(LessonFilesTest, LongLineIsCutAt128AndTheNextReadIsTheNextLine) {
  std::string long_line;
  // The repeating alphabet makes a misplaced cut visible: index 127 holds 'X' and index 128, the
  // first character dropped, holds 'Y'.
  for (int i = 0; i < 140; ++i) long_line.push_back(static_cast<char>('A' + i % 26));
  Open("Exc.thi", {long_line, "next", "  spaces kept  "});
  std::string line;
  ASSERT_TRUE(ReadLessonLine(file, line));
  EXPECT_EQ(line, long_line.substr(0, 128));
  // The 12 characters beyond the limit must be discarded; if they stayed unread, they would come
  // back here instead of "next".
  ASSERT_TRUE(ReadLessonLine(file, line));
  EXPECT_EQ(line, "next");
  ASSERT_TRUE(ReadLessonLine(file, line));
  EXPECT_EQ(line, "  spaces kept  ");
  // The CR LF that closes the last line does not produce an extra empty line.
  EXPECT_FALSE(ReadLessonLine(file, line));
}

TEST_F(LessonFilesTest, TextBeforeTheFirstPageMarkerIsNeverShown) {
  Open("Intro.thi", {"title", "[EXC]", "notes", "[Page]", "first", "[Page]"});
  int16_t e = -1;
  EXPECT_EQ(Page(1, e), std::vector<std::string>{"first"});
  // An "[EXC]" line before page 1 still counts for the numbering.
  EXPECT_EQ(e, 1);
}

TEST_F(LessonFilesTest, ExerciseNumberFollowsTheExerciseLinesBeforeThePage) {
  std::vector<std::string> lines;
  for (int page = 1; page <= 8; ++page) {
    lines.push_back("[Page]");
    lines.push_back("text of page " + std::to_string(page));
    // The marker follows the page's text, so it counts only for later pages: pages 4 to 7 see one
    // exercise before them and page 8 sees two.
    if (page == 3 || page == 7) lines.push_back("[EXC]");
  }
  // Closes page 8, as the marker of the following page does for the others.
  lines.push_back("[Page]");
  Open("Intro.thi", lines);
  struct Case {
    int16_t page, exercises_before;
  };
  // Page 3 runs exercise 0 + 1, page 7 exercise 1 + 1.
  for (const Case c : {Case{1, 0}, Case{3, 0}, Case{4, 1}, Case{7, 1}, Case{8, 2}}) {
    // No count can be -1, so an expected 0 also shows that FindPage really stored its result.
    int16_t e = -1;
    const auto page = Page(c.page, e);
    EXPECT_EQ(e, c.exercises_before) << "page " << c.page;
    EXPECT_EQ(page.front(), "text of page " + std::to_string(c.page));
  }
  // Backwards too: every page is found from the top again.
  int16_t e = -1;
  // The count restarts with each search: after page 8 gave 2, page 2 has to give 0.
  Page(2, e);
  EXPECT_EQ(e, 0);
}

TEST_F(LessonFilesTest, FindExerciseOpensTheCourseFileAtItsFirstLine) {
  dir.Write("Exc.ENG", Dos({"[EXC]", "one", "[EXC]", "two a", "two b", "[EXC]"}));
  dir.Write("Exc.thi", Dos({"[EXC]", "thai one", "[EXC]"}));
  // FindExercise picks the file by course and opens it itself, so the handle must be closed before
  // the next call.
  ASSERT_TRUE(FindExercise(file, Course::English, 2));
  std::string line;
  ASSERT_TRUE(ReadLessonLine(file, line));
  EXPECT_EQ(line, "two a");
  plat::CloseTextFile(file);
  ASSERT_TRUE(FindExercise(file, Course::Thai, 1));
  ASSERT_TRUE(ReadLessonLine(file, line));
  EXPECT_EQ(line, "thai one");
}

TEST_F(LessonFilesTest, MissingMarkersEndTheSearchAtTheEndOfTheFile) {
  Open("Intro.thi", {"[Page]", "one", "[EXC]", "[Page]", "two"});
  int16_t e = -1;
  EXPECT_FALSE(FindPage(file, 5, e));
  // The count is stored even when the search fails; here it covers the one "[EXC]" passed on the
  // way to the end.
  EXPECT_EQ(e, 1);
  std::string line;
  EXPECT_FALSE(ReadLessonLine(file, line));
  plat::CloseTextFile(file);

  dir.Write("Exc.thi", Dos({"[EXC]", "only"}));
  EXPECT_FALSE(FindExercise(file, Course::Thai, 2));
  EXPECT_FALSE(ReadLessonLine(file, line));
}

// Both ends belong to the range, and lessons are numbered from 0.
struct LessonRange {
  int16_t first, last, lesson;
};

// Checks just the two ends of each range. As the ranges in the tables adjoin, every step is tested
// from both sides: Thai page 13 must give lesson 0 and page 14 lesson 1.
void ExpectLessons(int16_t (*of_page)(int16_t), const std::vector<LessonRange>& ranges) {
  for (const LessonRange& r : ranges) {
    EXPECT_EQ(of_page(r.first), r.lesson) << "page " << r.first;
    EXPECT_EQ(of_page(r.last), r.lesson) << "page " << r.last;
  }
}

TEST(LessonOfPage, ThaiTableAtEveryBoundary) {
  ExpectLessons(ThaiLessonOfPage, {{1, 13, 0},
                                   {14, 23, 1},
                                   {24, 30, 2},
                                   {31, 37, 3},
                                   {38, 42, 4},
                                   {43, 48, 5},
                                   {49, 53, 6},
                                   {54, 59, 7},
                                   {60, 63, 8},
                                   {64, 66, 9},
                                   {67, 70, 10},
                                   {71, 75, 11},
                                   {76, 79, 12},
                                   {80, 86, 13},
                                   {87, 90, 14}});
}

TEST(LessonOfPage, EnglishTableAtEveryBoundary) {
  // The rows cover pages 1 to 73 without a gap; a changed boundary means editing the end of one
  // row and the start of the next.
  ExpectLessons(EnglishLessonOfPage, {{1, 12, 0},
                                      {13, 19, 1},
                                      {20, 23, 2},
                                      {24, 27, 3},
                                      {28, 31, 4},
                                      {32, 34, 5},
                                      {35, 39, 6},
                                      {40, 43, 7},
                                      {44, 48, 8},
                                      {49, 59, 9},
                                      {60, 63, 10},
                                      {64, 68, 11},
                                      {69, 73, 12}});
}

// A finished course stores its end page with the last lesson; below page 1
// is the introduction.
TEST(LessonOfPage, PagesOutsideTheTables) {
  // One page past the last range still gives the last lesson, 14, rather than a new number or an
  // error.
  EXPECT_EQ(ThaiLessonOfPage(91), 14);
  EXPECT_EQ(ThaiLessonOfPage(0), 0);
  EXPECT_EQ(ThaiLessonOfPage(-5), 0);
  EXPECT_EQ(EnglishLessonOfPage(74), 12);
  EXPECT_EQ(EnglishLessonOfPage(0), 0);
}

}  // namespace
