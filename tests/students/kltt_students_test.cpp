// kltt-students, the teachers' tool: its usage, the list of active students
// (every record with --all), and --create, which never empties a class
// without --force.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "students/student_files.h"
#include "tests/support/support.h"

namespace {

// What one run of the tool left behind: its exit code, or -1 when it did not exit by itself (a
// signal, say), and the full text of its two output streams.
struct ToolRun {
  int code;
  std::string out;
  std::string err;
};

// The shell writes both streams to files in the working directory, which is the test's folder, and
// they are read back from there. The tool's path is quoted, so spaces in it survive; args is not,
// so the shell splits it into words. Each run leaves tool.out and tool.err in the folder, and the
// next one overwrites them.
ToolRun Tool(const testsupport::TempDir& dir, const std::string& args) {
  const std::string command = "'" + std::string(KLTT_STUDENTS_TOOL) + "' " + args + " > tool.out 2> tool.err";
  const int status = std::system(command.c_str());
  // std::system gives a wait status, not the exit code itself, so the code has to be taken out
  // with the wait macros.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, dir.Read("tool.out"), dir.Read("tool.err")};
}

// AddStudent stores the other fields from the global StudentBuffer, so the buffer is blanked first
// to keep an earlier student's progress out. A failed ASSERT here leaves only this helper; the
// calling test goes on.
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
    EXPECT_NE(run.out.find("--repair"), std::string::npos) << args;
    EXPECT_NE(run.out.find("10 when"), std::string::npos) << args;
  }
  // Calls that make no sense: an unknown option, --create without a folder, --force without
  // --create, two folders, and --create together with --csv. The usage then goes to standard error
  // with code 1, not to standard output with 0.
  for (const char* args : {"--bogus", "--create", "--force .", "a b", "--create --csv x"}) {
    const ToolRun run = Tool(dir, args);
    EXPECT_EQ(run.code, 1) << args;
    EXPECT_NE(run.err.find("usage: kltt-students"), std::string::npos) << args;
  }
}

TEST(KlttStudentsTest, CreateRefusesAFolderHoldingStudentFilesUnlessForced) {
  testsupport::TempDir dir(false);
  EXPECT_EQ(Tool(dir, "--create class").code, 0);
  // A new data file has its full size at once: a header record and room for 400 students, 64 bytes
  // each.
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
  // Record 0 is the header, and its Status is the number of the next free record: 30 with the 29
  // students, 1 again once the class is emptied.
  ReadStudentRecord(0);
  EXPECT_EQ(StudentBuffer.Status, 1);
}

TEST(KlttStudentsTest, ListsActiveStudentsAndEveryRecordWithAll) {
  testsupport::TempDir dir(false);
  CreateStudentFiles();
  for (const char* name : {"anna", "boon", "chai"}) AddNamed(name);
  ASSERT_EQ(DeleteStudent("boon"), StudentDone);  // its compaction never came
  const ToolRun list = Tool(dir, ".");
  EXPECT_EQ(list.code, 0);
  EXPECT_EQ(list.out.find("boon"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("chai"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("2 students\n"), std::string::npos) << list.out;
  const ToolRun csv = Tool(dir, "--csv");
  EXPECT_EQ(csv.out.find("boon"), std::string::npos) << csv.out;
  // The number is that of the data record, not the place in the list: chai stays 3 while boon's
  // deleted record still holds 2.
  EXPECT_NE(csv.out.find("3,active,\"chai\""), std::string::npos) << csv.out;
  const ToolRun all = Tool(dir, "--all .");
  EXPECT_NE(all.out.find("2    deleted boon"), std::string::npos) << all.out;
  EXPECT_NE(all.out.find("3 student records\n"), std::string::npos) << all.out;
}

// The files of the folder, by name.
std::vector<std::string> FolderFiles() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) names.push_back(entry.path().filename().string());
  // directory_iterator gives the names in no fixed order.
  std::sort(names.begin(), names.end());
  return names;
}

// Overwrites two bytes, low byte first, without growing the string, so at + 1 must lie inside it.
// PutInt16(d, 64 * 2, 9) puts 09 00 over the status of record 2.
void PutInt16(std::string& bytes, size_t at, int16_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>((static_cast<uint16_t>(value) >> 8) & 0xFF);
}

// --check says file by file what it finds, with an exit code for each kind;
// --repair then mends the folder as the tutor would, says what it did,
// removes no file, and leaves a folder that --check finds sound.
TEST(KlttStudentsTest, CheckTellsSoundMendableAndDamagedApartAndRepairMendsWithoutRemoving) {
  using Damage = std::function<void(std::string & idx, std::string & dtb)>;
  const struct {
    const char* what;
    // Gets copies of both files to edit, or removes a file from the folder itself.
    Damage damage;
    int code;
    const char* check_says;
    const char* repair_says;
    // -1 where repair cannot bring the students back; the checks after it are then skipped.
    int students_after;
  } cases[] = {
      {"sound", [](std::string&, std::string&) {}, 0, "Student.idx: sound", "nothing was changed", 3},
      {"index empty", [](std::string& i, std::string&) { i.clear(); }, 10, "Student.idx: damaged (it is empty)",
       "Student.idx was damaged", 3},
      {"index zeroed", [](std::string& i, std::string&) { i.assign(i.size(), '\0'); }, 10,
       "Student.idx: damaged (its header is damaged)", "kept as Student.idx.damaged-", 3},
      {"index missing", [](std::string&, std::string&) { std::remove("Student.idx"); }, 10, "Student.idx: missing",
       "Student.idx was missing", 3},
      {"index behind",
       [](std::string& i, std::string&) {
         // A second slot for "chai" in its bucket: a whole index that names
         // a student twice.
         const size_t slot2 = static_cast<size_t>(StudentHash("chai")) * 535 + 23;
         // A bucket takes 535 bytes and a slot 23: a length byte, 20 bytes of name and a two-byte
         // record number, so + 23 is the second slot. The length stands in a literal of its own
         // because "\x04chai" would read the c as a further hex digit.
         i.replace(slot2, 5, std::string("\x04") + "chai");
         // Low byte of the record number, chai's 3; the high byte is already 0 in an unused slot.
         i[slot2 + 21] = 3;
       },
       10, "Student.idx: does not match", "made again from it", 3},
      {"counter one lower", [](std::string&, std::string& d) { PutInt16(d, 0, 3); }, 10, "its counter is behind",
       "counter of Student.dtb", 3},
      {"record damaged", [](std::string&, std::string& d) { PutInt16(d, 64 * 2, 9); }, 11,
       "Student.dtb: damaged (record 2 is damaged); 2 students can still be read", "kept as Student.dtb.damaged-", 2},
      {"data missing", [](std::string&, std::string&) { std::remove("Student.dtb"); }, 12, "Student.dtb: missing",
       "restore it from a backup", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir dir(false);
    CreateStudentFiles();
    for (const char* name : {"anna", "boon", "chai"}) AddNamed(name);
    std::string idx = dir.Read("Student.idx");
    std::string dtb = dir.Read("Student.dtb");
    c.damage(idx, dtb);
    // A file the damage removed must stay missing; writing the copy back would restore it.
    if (dir.Exists("Student.idx")) dir.Write("Student.idx", idx);
    if (dir.Exists("Student.dtb")) dir.Write("Student.dtb", dtb);
    // Listed after the damage, so a file the case itself removed is not expected later.
    const std::vector<std::string> before = FolderFiles();
    const std::string idx_before = dir.Read("Student.idx");
    const std::string dtb_before = dir.Read("Student.dtb");

    const ToolRun check = Tool(dir, "--check .");
    EXPECT_EQ(check.code, c.code) << check.out << check.err;
    EXPECT_NE(check.out.find(c.check_says), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("Student.dtb:"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("Student.idx:"), std::string::npos) << check.out;
    EXPECT_EQ(dir.Read("Student.idx"), idx_before) << "--check changes nothing";
    EXPECT_EQ(dir.Read("Student.dtb"), dtb_before) << "--check changes nothing";

    const ToolRun repair = Tool(dir, ". --repair");
    // Without the data file there is nothing to rebuild from, so the code stays 12. Every other
    // case ends in 0, even the one that loses a student.
    EXPECT_EQ(repair.code, c.code == 12 ? 12 : 0) << repair.out << repair.err;
    EXPECT_NE(repair.out.find(c.repair_says), std::string::npos) << repair.out;
    const std::vector<std::string> after = FolderFiles();
    // Only the names from before must still be there; new ones, such as the copies kept aside, are
    // allowed.
    for (const std::string& name : before)
      EXPECT_TRUE(std::find(after.begin(), after.end(), name) != after.end()) << name << " was removed";
    if (c.students_after < 0) continue;
    // The second run happens only when the check fails, to show what it said.
    EXPECT_EQ(Tool(dir, "--check .").code, 0) << Tool(dir, "--check .").out;
    std::vector<int16_t> records;
    // Read by the library in this process, so the count does not rest on the tool's own word.
    ListActiveStudents(records);
    EXPECT_EQ(static_cast<int>(records.size()), c.students_after);
  }
}

}  // namespace
