// kltt-students, the teachers' tool: its usage, the list of active students
// (every record with --all), and --create, which never empties a class
// without --force.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "students/student_files.h"
#include "tests/support/support.h"

namespace {

// Runs the built command-line tool as a separate process and judges it by exit code and printed
// text. The tests prepare student files in a temporary folder through the same library calls the
// tutor uses, run the tool there, and then read the files back to see whether they changed.
struct ToolRun {
  int code;
  std::string out;
  std::string err;
};

// The redirections write to the working directory, so dir must be that directory for the two reads
// to find them. The code is -1 when the shell did not exit normally, which no expected code
// matches.
ToolRun Tool(const testsupport::TempDir& dir, const std::string& args) {
  const std::string command = "'" + std::string(KLTT_STUDENTS_TOOL) + "' " + args + " > tool.out 2> tool.err";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, dir.Read("tool.out"), dir.Read("tool.err")};
}

// Returns void because ASSERT_EQ needs a void function; a failure leaves this helper but not the
// calling test.
void AddNamed(const std::string& name) {
  StudentBuffer = BlankStudentRecord();
  StudentBuffer.Name = name;
  ASSERT_EQ(AddStudent(name), StudentDone);
}

TEST(KlttStudentsTest, HelpPrintsTheUsageAndSucceeds) {
  testsupport::TempDir dir(false);
  for (const char* args : {"--help", "-h", "--csv --help"}) {
    const ToolRun run = Tool(dir, args);
    EXPECT_EQ(run.code, 0) << args;
    EXPECT_NE(run.out.find("usage: kltt-students"), std::string::npos) << args;
    EXPECT_NE(run.out.find("--force"), std::string::npos) << args;
  }
  for (const char* args : {"--bogus", "--create", "--force .", "a b", "--create --csv x"}) {
    const ToolRun run = Tool(dir, args);
    EXPECT_EQ(run.code, 1) << args;
    EXPECT_NE(run.err.find("usage: kltt-students"), std::string::npos) << args;
  }
}

TEST(KlttStudentsTest, CreateRefusesAFolderHoldingStudentFilesUnlessForced) {
  testsupport::TempDir dir(false);
  EXPECT_EQ(Tool(dir, "--create class").code, 0);
  // Record 0 is the header, so 401 records of 64 bytes leave room for 400 students.
  EXPECT_EQ(dir.Read("class/Student.dtb").size(), 401u * 64);
  CreateStudentFiles();
  for (int i = 1; i <= 29; ++i) AddNamed("s" + std::to_string(i));
  const std::string dtb = dir.Read("Student.dtb");
  const std::string idx = dir.Read("Student.idx");
  const ToolRun refused = Tool(dir, "--create .");
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.err.find("already holds student files"), std::string::npos) << refused.err;
  EXPECT_EQ(dir.Read("Student.dtb"), dtb);
  EXPECT_EQ(dir.Read("Student.idx"), idx);
  // One file alone is a class too (its partner may be restored).
  std::remove("Student.idx");
  EXPECT_EQ(Tool(dir, "--create .").code, 1);
  EXPECT_EQ(dir.Read("Student.dtb"), dtb);
  EXPECT_EQ(Tool(dir, "--create --force .").code, 0);
  ReadStudentRecord(0);
  // The header's Status is the next free record number: 30 with the 29 students, back to 1 once
  // the files are empty.
  EXPECT_EQ(StudentBuffer.Status, 1);
}

TEST(KlttStudentsTest, ListsActiveStudentsAndEveryRecordWithAll) {
  testsupport::TempDir dir(false);
  CreateStudentFiles();
  for (const char* name : {"anna", "boon", "chai"}) AddNamed(name);
  // Without compaction boon keeps record 2 and chai stays at record 3, the number expected in the
  // CSV line below.
  ASSERT_EQ(DeleteStudent("boon"), StudentDone);  // its compaction never came
  const ToolRun list = Tool(dir, ".");
  EXPECT_EQ(list.code, 0);
  EXPECT_EQ(list.out.find("boon"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("chai"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("2 students\n"), std::string::npos) << list.out;
  const ToolRun csv = Tool(dir, "--csv");
  EXPECT_EQ(csv.out.find("boon"), std::string::npos) << csv.out;
  EXPECT_NE(csv.out.find("3,active,\"chai\""), std::string::npos) << csv.out;
  const ToolRun all = Tool(dir, "--all .");
  EXPECT_NE(all.out.find("2    deleted boon"), std::string::npos) << all.out;
  EXPECT_NE(all.out.find("3 student records\n"), std::string::npos) << all.out;
}

}  // namespace
