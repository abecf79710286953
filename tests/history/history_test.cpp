// The typed-line history: its rows as the file holds them, a row cut at any
// byte skipped without hiding the next, damaged and foreign files read
// without a crash, the rows of a lesson typed through the whole tutor, a
// write that fails told once without costing the progress, and the rows
// following a pupil through a rename and leaving with a deletion.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "classreport/class_report.h"
#include "history/history.h"
#include "screen/tis620.h"
#include "students/student_files.h"
#include "tests/support/flow_support.h"
#include "tests/support/student_fixture.h"
#include "tests/support/support.h"

namespace {

using testsupport::TempDir;

HistoryRow SampleRow(const std::string& name, int16_t line) {
  HistoryRow row;
  row.record = 3;
  row.reg_date = "5 Jan 2026";
  row.reg_time = "09:00:00";
  row.name = name;
  row.year = 2026;
  row.month = 1;
  row.day = 7;
  row.hour = 10;
  row.minute = 4;
  row.second = 59;
  row.course = 'T';
  row.page = 11;
  row.lesson = 0;
  row.exercise = 1;
  row.line = line;
  row.keystrokes = 35;
  row.errors = 2;
  row.seconds = 12;
  row.speed = -5;
  row.passed = false;
  row.misses = {{0xA1, 0xB4, 1}, {0xE8, 0xFF, 1}};
  return row;
}

std::vector<HistoryRow> ReadAll(const std::string& bytes, HistoryReader& counts) {
  std::vector<HistoryRow> rows;
  size_t at = 0;
  HistoryRow row;
  while (NextHistoryRowOfBytes(bytes, at, counts, row)) rows.push_back(row);
  return rows;
}

void ExpectSameRow(const HistoryRow& a, const HistoryRow& b) {
  EXPECT_EQ(FormatHistoryRow(a), FormatHistoryRow(b));
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.misses.size(), b.misses.size());
}

TEST(HistoryRowTest, WrittenAndReadBack) {
  const std::string names[] = {Tis("สมชาย ใจดี"), "a|b%c", std::string("x\ny\r\x7f", 5), "=1+1", "<b>x</b>", ""};
  for (const std::string& name : names) {
    const HistoryRow row = SampleRow(name, 4);
    const std::string line = FormatHistoryRow(row);
    ASSERT_EQ(line.back(), '\n');
    EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line a row";
    HistoryRow back;
    ASSERT_TRUE(ParseHistoryRow(line.substr(0, line.size() - 1), back)) << line;
    ExpectSameRow(row, back);
    EXPECT_EQ(back.name, name);
    EXPECT_EQ(back.speed, -5);
    ASSERT_EQ(back.misses.size(), 2u);
    EXPECT_EQ(back.misses[1].typed, 0xFF);
  }
}

// 128 errors in a second's line: far below zero, still a row.
TEST(HistoryRowTest, ExtremeFiguresReadBack) {
  HistoryRow row = SampleRow("ab", 9999);
  row.speed = -74880;
  row.keystrokes = 128;
  row.errors = 128;
  row.seconds = 32767;
  const std::string line = FormatHistoryRow(row);
  HistoryRow back;
  ASSERT_TRUE(ParseHistoryRow(line.substr(0, line.size() - 1), back)) << line;
  EXPECT_EQ(back.speed, -74880);
  EXPECT_EQ(back.seconds, 32767);
}

TEST(HistoryRowTest, ChangedByteFailsTheCheck) {
  const std::string line = FormatHistoryRow(SampleRow("ab", 1));
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    std::string bad = line.substr(0, line.size() - 1);
    bad[i] = static_cast<char>(bad[i] ^ 0x01);
    HistoryRow row;
    EXPECT_FALSE(ParseHistoryRow(bad, row)) << "byte " << i;
  }
}

TEST(HistoryRowTest, MissesCountedByPair) {
  struct Case {
    std::string expected, typed;
    std::string shown;
  };
  const Case cases[] = {
      {Tis("กกกก"), Tis("กกกด"), "ก→ด ×1"},
      {Tis("กาก"), Tis("ดสด"), "ก→ด ×2, า→ส ×1"},
      {"abc", "abc", ""},
      {Tis("ก่"), std::string(Tis("ก")) + "\xFF", "◌่→⏎ ×1"},
      {Tis("กี"), Tis("กั"), "◌ี→◌ั ×1"},
      {"a b", "axb", "␣→x ×1"},
  };
  for (const Case& c : cases) EXPECT_EQ(MissesText(CountMisses(c.expected, c.typed)), c.shown) << c.shown;
}

// A row cut after any of its bytes (a crash midway) is skipped, and the row
// after it is read, whether or not the next row begins on a line of its own.
TEST(HistoryReaderTest, RowCutAtEveryByte) {
  const std::string first = FormatHistoryRow(SampleRow("first", 1));
  const std::string cut = FormatHistoryRow(SampleRow(Tis("ตัด"), 2));
  const std::string next = FormatHistoryRow(SampleRow("next", 3));
  // Cut after all its bytes but the line end, the row is whole.
  for (size_t at = 0; at + 1 < cut.size(); ++at) {
    for (const bool new_line : {false, true}) {
      const std::string bytes = first + cut.substr(0, at) + (new_line && at > 0 ? "\n" : "") + next;
      HistoryReader counts;
      const std::vector<HistoryRow> rows = ReadAll(bytes, counts);
      ASSERT_EQ(rows.size(), 2u) << "cut after " << at;
      EXPECT_EQ(rows[0].line, 1);
      EXPECT_EQ(rows[1].line, 3) << "cut after " << at;
      EXPECT_EQ(counts.lines_skipped, at == 0 ? 0u : 1u) << "cut after " << at;
    }
  }
}

// The writer starts on a line of its own after a cut row, under the lock.
TEST(HistoryReaderTest, AppendAfterACutRow) {
  TempDir dir;
  flowtest::StoreStudents({{"ab", {}}});
  const std::string whole = FormatHistoryRow(SampleRow("ab", 1));
  dir.Write(HistoryFileName, whole + whole.substr(0, 20));
  std::string why;
  ASSERT_TRUE(AppendHistoryRow(SampleRow("ab", 2), why)) << why;
  HistoryReader reader;
  HistoryRow row;
  std::vector<int16_t> lines;
  while (NextHistoryRow(reader, row)) lines.push_back(row.line);
  EXPECT_EQ(lines, (std::vector<int16_t>{1, 2}));
  EXPECT_EQ(reader.lines_skipped, 1u);
  // The row written took the pupil's record number and registration stamp.
  EXPECT_EQ(row.record, 1);
  EXPECT_EQ(row.reg_date, "5 Jan 2026");
  EXPECT_EQ(row.reg_time, "09:00:00");
  // A name that is no student's is not written.
  EXPECT_FALSE(AppendHistoryRow(SampleRow("nobody", 3), why));
  EXPECT_FALSE(why.empty());
}

// Random bytes, a foreign file, a huge line and a file of nothing but row
// starts: whatever cannot be read is counted, the rest is read, nothing
// crashes.
TEST(HistoryReaderTest, DamagedAndForeignFiles) {
  TempDir dir;
  const std::string row = FormatHistoryRow(SampleRow("ab", 9));
  std::mt19937 random(7);
  std::string noise(200000, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  struct Case {
    const char* what;
    std::string bytes;
    size_t rows;
  };
  const Case cases[] = {
      {"random bytes, then a row", noise + "\n" + row, 1},
      {"the data file of the students", dir.Read("Student.dtb") + "\n" + row, 1},
      {"a line of 3 MB, then a row", std::string(3 << 20, 'x') + "\n" + row, 1},
      {"a huge line of row starts", std::string(300000, 'H') + std::string(3000, '|'), 0},
      {"row starts with nothing after", "H1|H1|H1|\nH1|", 0},
      {"empty", "", 0},
      {"only line ends", "\n\n\n\r\n", 0},
  };
  for (const Case& c : cases) {
    dir.Write(HistoryFileName, c.bytes);
    HistoryReader reader;
    HistoryRow r;
    size_t rows = 0;
    while (NextHistoryRow(reader, r)) ++rows;
    EXPECT_EQ(rows, c.rows) << c.what;
    EXPECT_EQ(reader.rows_read, c.rows) << c.what;
    if (!c.bytes.empty() && c.rows == 0) {
      EXPECT_GT(reader.bytes_skipped + reader.lines_skipped, 0u) << c.what;
    }
  }
  // No file at all: no rows.
  std::remove(HistoryFileName);
  HistoryReader reader;
  HistoryRow r;
  EXPECT_FALSE(NextHistoryRow(reader, r));
}

// Whose rows: the one record with the row's stamp (so a renamed pupil keeps
// theirs), or among records sharing a stamp the one of the row's name; a
// stamp no active record has is a deleted pupil's.
TEST(HistoryOwnersTest, StampThenName) {
  HistoryOwners owners;
  AddHistoryOwner(owners, "5 Jan 2026", "09:00:00", "renamed");
  AddHistoryOwner(owners, "6 Jan 2026", "09:00:00", "twin a");
  AddHistoryOwner(owners, "6 Jan 2026", "09:00:00", "twin b");
  struct Case {
    std::string date, name;
    int owner;
  };
  const Case cases[] = {
      {"5 Jan 2026", "old name", 0}, {"5 Jan 2026", "renamed", 0}, {"6 Jan 2026", "twin b", 2},
      {"6 Jan 2026", "twin a", 1},   {"6 Jan 2026", "gone", -1},   {"7 Jan 2026", "renamed", -1},
  };
  for (const Case& c : cases) {
    HistoryRow row = SampleRow(c.name, 1);
    row.reg_date = c.date;
    EXPECT_EQ(OwnerOfRow(owners, row), c.owner) << c.date << " " << c.name;
  }
}

// ---------------------------------------------------------------------------
// Through the whole tutor and the tool

const std::string ThaiLesson = "key Space Space\nkey Alt+F Down Enter Enter\nkey Alt+L Enter\n";

void WriteCourse(const TempDir& dir) {
  dir.Write("Intro.thi", flowtest::NumberedIntro(90, {{3, "[EXC]"}}));
  dir.Write("Exc.thi", flowtest::MarkedFile({{Tis("กากก")}}, "[EXC]"));
}

std::vector<HistoryRow> RowsOfFile() {
  HistoryReader reader;
  HistoryRow row;
  std::vector<HistoryRow> rows;
  while (NextHistoryRow(reader, row)) rows.push_back(row);
  EXPECT_EQ(reader.lines_skipped, 0u);
  return rows;
}

// A line typed with three misses, then again without: two rows, with the
// place, the figures and the misses (d gives ก, f gives ด, k gives า, ;
// gives ว).
TEST(HistoryLessonTest, TypedLinesLeaveTheirRows) {
  TempDir dir;
  WriteCourse(dir);
  flowtest::Progress p;
  p.thi_page = 3;
  flowtest::StoreStudents({{"ab", p}});
  const std::string script =
      ThaiLesson + "key Space\ntype f;fd\nkey Space Space\ntype dkdd\nkey Space Space\nkey Esc\n";
  ASSERT_EQ(testsupport::RunReplay(script), 0) << dir.Read("replay.err");
  const std::vector<HistoryRow> rows = RowsOfFile();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].name, "ab");
  EXPECT_EQ(rows[0].record, 1);
  EXPECT_EQ(rows[0].course, 'T');
  EXPECT_EQ(rows[0].page, 3);
  EXPECT_EQ(rows[0].exercise, 1);
  EXPECT_EQ(rows[0].line, 1);
  EXPECT_EQ(rows[0].keystrokes, 4);
  EXPECT_EQ(rows[0].errors, 3);
  EXPECT_FALSE(rows[0].passed);
  EXPECT_EQ(MissesText(rows[0].misses), "ก→ด ×2, า→ว ×1");
  EXPECT_EQ(rows[1].errors, 0);
  EXPECT_TRUE(rows[1].passed);
  EXPECT_TRUE(rows[1].misses.empty());
  // The lesson went on to page 4 and kept it.
  EXPECT_EQ(flowtest::Int16At(flowtest::StoredRecord(dir, 1), 44), 4);
}

// A history that cannot be written (here a folder stands in its place):
// the lesson goes on, its progress is saved, and a warning comes once after
// the lesson, not after the next one.
TEST(HistoryLessonTest, AFailedWriteIsToldOnceAndCostsNothing) {
  TempDir dir;
  WriteCourse(dir);
  flowtest::Progress p;
  p.thi_page = 3;
  flowtest::StoreStudents({{"ab", p}});
  ASSERT_EQ(::mkdir(HistoryFileName, 0755), 0);
  const std::string line = "key Space\ntype dkdd\nkey Space Space\n";
  const std::string script = ThaiLesson + line + "key Esc\nshot first\nkey Enter\n" + "key Alt+L Enter\nkey PgUp\n" +
                             line + "key Esc\nshot second\nkey Esc\n";
  ASSERT_EQ(testsupport::RunReplay(script, "--shots ."), 0) << dir.Read("replay.err");
  EXPECT_EQ(flowtest::Int16At(flowtest::StoredRecord(dir, 1), 44), 4);
  // The warning's red title strip stands where warnings stand.
  testsupport::StartHeadless();
  testsupport::ShowPixels(testsupport::LoadPng("first"));
  EXPECT_GT(testsupport::CountColour(145, 175, 485, 195, 4), 2000);
  testsupport::ShowPixels(testsupport::LoadPng("second"));
  EXPECT_LT(testsupport::CountColour(145, 175, 485, 195, 4), 100);
}

struct ToolRun {
  int code;
  std::string out, err;
};

ToolRun Tool(const TempDir& dir, const std::string& args) {
  const std::string command = "'" + std::string(KLTT_STUDENTS_TOOL) + "' " + args + " > tool.out 2> tool.err";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, dir.Read("tool.out"), dir.Read("tool.err")};
}

void Keep(const std::string& name, int16_t line) {
  std::string why;
  ASSERT_TRUE(AppendHistoryRow(SampleRow(name, line), why)) << why;
}

// The screens' rename: the new name added, the old deleted, a compaction.
void Rename(const std::string& from, const std::string& to) {
  ASSERT_EQ(FindStudent(from), StudentDone);
  StudentBuffer.Name = to;
  StudentBuffer.Status = 1;
  ASSERT_EQ(AddStudent(to), StudentDone);
  ASSERT_EQ(DeleteStudent(from), StudentDone);
  CompactStudentFiles();
}

TEST(HistoryStudentsTest, RenameKeepsTheRowsDeleteTakesThem) {
  TempDir dir;
  flowtest::StoreStudents({{"ab", {}}, {"cd", {}}, {"gh", {}}});
  Keep("ab", 1);
  Keep("cd", 2);
  Keep("ab", 3);
  Keep("gh", 4);
  Rename("ab", "ef");  // ef is now record 3, after cd and gh
  Keep("ef", 5);
  ASSERT_EQ(DeleteStudent("cd"), StudentDone);
  CompactStudentFiles();

  ToolRun run = Tool(dir, ". --history --csv");
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out.find("\"cd\""), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\"ef\",Thai,11,0,1,1,"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("4 rows; 1 of deleted students not shown"), std::string::npos) << run.err;
  // Old rows still carry the record number they were typed under (ab was 1).
  run = Tool(dir, ". --history --csv --student ef");
  EXPECT_NE(run.err.find("3 rows"), std::string::npos) << run.err;
  run = Tool(dir, ". --history --student gh");
  EXPECT_NE(run.out.find("gh  "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("ก→ด ×1, ◌่→⏎ ×1"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("1 row;"), std::string::npos) << run.out;
  run = Tool(dir, ". --history --since 2026-01-08");
  EXPECT_NE(run.out.find("0 rows"), std::string::npos) << run.out;
  run = Tool(dir, ". --history --student nobody");
  EXPECT_EQ(run.code, 1);

  // The report names the two pupils left, with their lines.
  ClassReportCounts counts;
  const std::string html = MakeClassReport({2026, 1, 9}, counts);
  EXPECT_EQ(counts.pupils, 2);
  EXPECT_EQ(counts.rows, 4u);
  EXPECT_EQ(counts.rows_elsewhere, 1u);
  EXPECT_NE(html.find("<h2>ef</h2>"), std::string::npos);
  EXPECT_EQ(html.find(">cd<"), std::string::npos);
}

// Pupils sharing a registration stamp (two tutors registering in one
// second) keep apart by name; deleting one leaves the other's rows alone.
TEST(HistoryStudentsTest, SharedStampKeptApartByName) {
  TempDir dir;
  CreateStudentFiles();
  for (const char* name : {"twin a", "twin b"}) {
    testsupport::FillNewStudent(name);
    ASSERT_EQ(AddStudent(name), StudentDone);
  }
  Keep("twin a", 1);
  Keep("twin b", 2);
  ASSERT_EQ(DeleteStudent("twin a"), StudentDone);
  CompactStudentFiles();
  const ToolRun run = Tool(dir, ". --history --csv");
  EXPECT_EQ(run.out.find("twin a"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\"twin b\""), std::string::npos) << run.out;
}

// Names are data: markup stays text in the report, and a cell that a
// spreadsheet would take for a formula stays text in every CSV.
TEST(HistoryStudentsTest, MarkupAndFormulasInNamesStayText) {
  TempDir dir;
  flowtest::StoreStudents({{"<b>x</b>&", {}}, {"=1+1", {}}, {"@SUM(A1)", {}}, {"-2", {}}, {"+3", {}}});
  for (const char* name : {"<b>x</b>&", "=1+1", "@SUM(A1)", "-2", "+3"}) Keep(name, 1);
  ToolRun run = Tool(dir, ". --csv");
  for (const char* cell : {"\"'=1+1\"", "\"'@SUM(A1)\"", "\"'-2\"", "\"'+3\"", "\"<b>x</b>&\""})
    EXPECT_NE(run.out.find(cell), std::string::npos) << cell << "\n" << run.out;
  run = Tool(dir, ". --history --csv");
  for (const char* cell : {"\"'=1+1\"", "\"'@SUM(A1)\"", "\"'-2\"", "\"'+3\""})
    EXPECT_NE(run.out.find(cell), std::string::npos) << cell << "\n" << run.out;
  run = Tool(dir, ". --report report.html --today 2026-01-09");
  ASSERT_EQ(run.code, 0) << run.err;
  const std::string html = dir.Read("report.html");
  EXPECT_NE(html.find("&lt;b&gt;x&lt;/b&gt;&amp;"), std::string::npos);
  EXPECT_EQ(html.find("<b>x"), std::string::npos);
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_NE(html.find("Content-Security-Policy"), std::string::npos);
}

}  // namespace

namespace {

// Erasing all student data takes the typed lines with it; with no history
// there is nothing to erase and nothing is made.
TEST(HistoryStudentsTest, EraseTakesTheRows) {
  TempDir dir;
  flowtest::StoreStudents({{"ab", {}}});
  EraseHistory();
  EXPECT_FALSE(dir.Exists(HistoryFileName));
  Keep("ab", 1);
  CreateStudentFiles();
  EraseHistory();
  EXPECT_TRUE(dir.Exists(HistoryFileName));
  EXPECT_EQ(dir.Read(HistoryFileName), "");
}

}  // namespace

namespace {

// A damaged history: the tool and the report read what they can and say
// how much they skipped.
TEST(HistoryStudentsTest, DamagedHistoryIsReadAsFarAsItCan) {
  TempDir dir;
  flowtest::StoreStudents({{"ab", {}}});
  Keep("ab", 1);
  const std::string row = dir.Read(HistoryFileName);
  dir.Write(HistoryFileName, row + std::string(5000, '\x9b') + "\n" + row.substr(0, 30) + "\n" + row);
  ToolRun run = Tool(dir, ". --history");
  EXPECT_EQ(run.code, 0);
  EXPECT_NE(run.out.find("2 rows; 2 unreadable lines skipped (5030 bytes)"), std::string::npos) << run.out;
  run = Tool(dir, ". --report report.html");
  EXPECT_EQ(run.code, 0);
  EXPECT_NE(run.err.find("1 student, 2 typed lines; 2 unreadable lines of Student.his skipped (5030 bytes)"),
            std::string::npos)
      << run.err;
  EXPECT_NE(dir.Read("report.html").find("2 บรรทัดอ่านไม่ได้"), std::string::npos);
}

}  // namespace
