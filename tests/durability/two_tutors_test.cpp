// Two tutors on one data folder at once: two processes registering,
// renaming, deleting and storing progress on the same student files, many
// times over, while two more write the settings. Every operation locks the files and reads them afresh, so
// nothing is lost: every student a process registered (under its last name)
// is there at the end, once; progress saved for a student the other tutor
// renamed or deleted meanwhile is reported, not silently dropped.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "history/history.h"
#include "students/student_files.h"
#include "tests/durability/durability_support.h"
#include "tests/support/support.h"

namespace {

// What one process's log says must be in the files at the end.
struct Outcome {
  std::set<std::string> present;
  int registrations = 0;
  int warned = 0;  // progress for a student the other tutor had renamed or deleted
};

void ReadLog(const std::string& log, Outcome& outcome) {
  std::istringstream in(log);
  std::string op;
  while (in >> op) {
    if (op == "result") {
      int r;
      in >> r;
    } else if (op == "register") {
      std::string name;
      int r;
      in >> name >> r;
      EXPECT_EQ(r, 0) << name;
      outcome.present.insert(name);
      ++outcome.registrations;
    } else if (op == "rename") {
      std::string from, to;
      int r;
      in >> from >> to >> r;
      if (r == 0) {
        outcome.present.erase(from);
        outcome.present.insert(to);
      }
    } else if (op == "delete") {
      std::string name;
      int r;
      in >> name >> r;
      if (r == 0) outcome.present.erase(name);
    } else if (op == "save") {
      std::string name;
      int r;
      in >> name >> r;
      if (r != 0) ++outcome.warned;
    }
  }
}

TEST(TwoTutorsTest, RegisteringRenamingDeletingAndSavingAtOnceLosesNothing) {
  testsupport::TempDir dir(false);
  dir.Write("KLtt.ini", std::string("\001\001\001\001\001", 5));
  constexpr int PerProcess = 12;
  // The two racing tutors: this build's driver, or others named by
  // KLTT_DRIVER_A and KLTT_DRIVER_B (commands: the Windows driver under
  // Wine, beside this one or twice); KLTT_TWO_TUTOR_TRIALS fewer trials.
  const std::string own = std::string("'") + KLTT_STUDENT_DRIVER + "'";
  const char* named_a = std::getenv("KLTT_DRIVER_A");
  const char* named_b = std::getenv("KLTT_DRIVER_B");
  const std::string driver = named_a != nullptr && *named_a != 0 ? named_a : own;
  const std::string driver_b = named_b != nullptr && *named_b != 0 ? named_b : own;
  const char* trials_named = std::getenv("KLTT_TWO_TUTOR_TRIALS");
  const int Trials = trials_named != nullptr && std::atoi(trials_named) > 0 ? std::atoi(trials_named) : 25;
  int registrations = 0;
  int losses = 0;
  int warned = 0;
  for (int trial = 0; trial < Trials; ++trial) {
    durability::CreateFiles();
    const std::string command = driver + " race a b " + std::to_string(PerProcess) + " > a.log 2> a.err & pa=$!; " +
                                driver_b + " race b a " + std::to_string(PerProcess) + " > b.log 2> b.err & pb=$!; " +
                                driver + " settings 20 > s.log 2> s.err & ps=$!; " + driver_b +
                                " settings 20 > t.log 2> t.err; rt=$?; " +
                                "wait $pa; ra=$?; wait $pb; rb=$?; wait $ps; rs=$?; exit $((ra | rb | rs | rt))";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "trial " << trial << "\n"
        << dir.Read("a.err") << dir.Read("b.err") << dir.Read("s.err") << dir.Read("t.err");
    Outcome a, b;
    ReadLog(dir.Read("a.log"), a);
    ReadLog(dir.Read("b.log"), b);
    ASSERT_EQ(a.registrations + b.registrations, 2 * PerProcess) << dir.Read("a.log") << dir.Read("b.log");
    registrations += a.registrations + b.registrations;
    warned += a.warned + b.warned;

    const durability::Students students = durability::ReadStudents();
    std::set<std::string> expected = a.present;
    expected.insert(b.present.begin(), b.present.end());
    for (const std::string& name : expected) {
      if (students.count(name) == 0) {
        ++losses;
        ADD_FAILURE() << "trial " << trial << ": " << name << " is lost";
      }
    }
    for (const auto& [name, page] : students)
      EXPECT_EQ(expected.count(name), 1u) << "trial " << trial << ": " << name << " should not be there";
    EXPECT_EQ(dir.Read("KLtt.ini").size(), 5u);
  }
  std::printf("two tutors: %d trials, %d registrations, %d losses, %d saves warned of a student gone\n", Trials,
              registrations, losses, warned);
}

// One tutor held at each of its lock events in turn (right before a lock
// call, and right after the lock is held) while another stores English
// progress for the same student: at every point the other tutor's save is
// either in the files (under the student's name at the end) or reported as
// not stored. None is dropped silently, and the held tutor's own change
// gets through too.
struct HeldRun {
  bool held = false;
  int code_a = -1;
  int code_b = -1;
  std::string out_b;
};

bool WaitForFile(const testsupport::TempDir& dir, const std::string& name, const std::string& or_name, int limit_ms) {
  for (int waited = 0; waited < limit_ms; waited += 5) {
    if (dir.Exists(name)) return true;
    if (!or_name.empty() && dir.Exists(or_name)) return false;
    ::usleep(5000);
  }
  ADD_FAILURE() << "neither " << name << " nor " << or_name << " came";
  return false;
}

int CodeIn(const testsupport::TempDir& dir, const std::string& name) { return std::atoi(dir.Read(name).c_str()); }

HeldRun RunHeld(const testsupport::TempDir& dir, int at, const std::string& args_a, const std::string& args_b) {
  for (const char* name : {"held", "go", "a.code", "b.code"}) std::remove(name);
  const std::string driver = std::string("'") + KLTT_STUDENT_DRIVER + "'";
  const std::string start_a = "(KLTT_HOLD_AT=" + std::to_string(at) + " " + driver + " " + args_a +
                              " > a.out 2> a.err; echo $? > a.code.tmp; mv a.code.tmp a.code) &";
  EXPECT_EQ(std::system(start_a.c_str()), 0);
  HeldRun run;
  run.held = WaitForFile(dir, "held", "a.code", 20000);
  if (run.held) {
    const std::string start_b =
        "(" + driver + " " + args_b + " > b.out 2> b.err; echo $? > b.code.tmp; mv b.code.tmp b.code) &";
    EXPECT_EQ(std::system(start_b.c_str()), 0);
    // The other tutor gets as far as it can while this one is held.
    for (int waited = 0; waited < 300 && !dir.Exists("b.code"); waited += 5) ::usleep(5000);
    dir.Write("go", "");
    WaitForFile(dir, "b.code", "", 20000);
    run.code_b = CodeIn(dir, "b.code");
    run.out_b = dir.Read("b.out");
  }
  WaitForFile(dir, "a.code", "", 20000);
  run.code_a = CodeIn(dir, "a.code");
  return run;
}

TEST(TwoTutorsTest, ATutorHeldAtEachLockLosesNoSaveOfTheOther) {
  testsupport::TempDir dir(false);
  const struct {
    const char* what;
    std::string args;
    const char* renamed_to;  // the held tutor's rename, or ""
  } held_ops[] = {
      {"saved Thai progress", "save Ann 77", ""},
      {"rename", "rename Ann Anna", "Anna"},
      {"registration", "register Dee 3", ""},
      {"deletion", "delete Bob", ""},
      {"compaction", "compact", ""},
  };
  int points = 0;
  int stored = 0;
  int reported = 0;
  for (const auto& op : held_ops) {
    int at = 1;
    for (; at < 40; ++at) {
      SCOPED_TRACE(std::string(op.what) + ", held at lock event " + std::to_string(at));
      durability::CreateFiles();
      for (const char* name : {"Ann", "Bob", "Cid"}) ASSERT_EQ(durability::Register(name, 40), 0);
      const HeldRun run = RunHeld(dir, at, op.args, "saveeng Ann 55");
      ASSERT_EQ(run.code_a, 0) << dir.Read("a.err");
      if (!run.held) break;
      ++points;
      ASSERT_EQ(run.code_b, 0) << dir.Read("b.err");
      const bool b_stored = run.out_b.find("result 0") != std::string::npos;
      // Where the student is at the end: under the new name once the held
      // tutor's rename got through.
      const std::string a_out = dir.Read("a.out");
      const std::string name = (*op.renamed_to != '\0' && a_out.find("result 0") != std::string::npos)
                                   ? std::string(op.renamed_to)
                                   : std::string("Ann");
      ASSERT_EQ(FindStudent(name), StudentDone) << name << " is lost";
      if (b_stored) {
        ++stored;
        EXPECT_EQ(StudentBuffer.EngPage, 55) << "a save reported as stored is not in the files";
      } else {
        ++reported;
        EXPECT_NE(run.out_b.find("result 1"), std::string::npos) << run.out_b;
      }
      if (std::string(op.what) == "saved Thai progress") {
        EXPECT_EQ(StudentBuffer.ThiPage, 77) << "the held tutor's own save";
      }
      if (HasFailure()) return;
    }
  }
  std::printf("tutor held at lock events: %d points, %d saves of the other stored, %d reported as not stored\n", points,
              stored, reported);
}

// Two tutors keeping typed lines at once while a third registers, renames,
// deletes and compacts: every row is in the history once, whole, and none
// is cut or lost.
TEST(TwoTutorsTest, TypedLinesOfTwoTutorsAtOnceAreAllKept) {
  testsupport::TempDir dir(false);
  constexpr int Rows = 300;
  const std::string driver = std::string("'") + KLTT_STUDENT_DRIVER + "'";
  for (int trial = 0; trial < 3; ++trial) {
    durability::CreateFiles();
    std::remove(HistoryFileName);
    ASSERT_EQ(durability::Register("ha", 1), StudentDone);
    ASSERT_EQ(durability::Register("hb", 1), StudentDone);
    const std::string rows = std::to_string(Rows);
    const std::string command = driver + " history ha " + rows + " > a.log 2> a.err & pa=$!; " + driver +
                                " history hb " + rows + " > b.log 2> b.err & pb=$!; " + driver +
                                " race c d 12 > c.log 2> c.err; rc=$?; wait $pa; ra=$?; wait $pb; rb=$?; " +
                                "exit $((ra | rb | rc))";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << dir.Read("a.err") << dir.Read("b.err") << dir.Read("c.err") << dir.Read("a.log") << dir.Read("b.log");
    HistoryReader reader;
    HistoryRow row;
    std::map<std::string, std::vector<int>> seen;
    while (NextHistoryRow(reader, row)) seen[row.name].push_back(row.line);
    EXPECT_EQ(reader.lines_skipped, 0u);
    ASSERT_EQ(seen.size(), 2u);
    for (const auto& [name, lines] : seen) {
      ASSERT_EQ(lines.size(), static_cast<size_t>(Rows)) << name;
      for (int i = 0; i < Rows; ++i) EXPECT_EQ(lines[static_cast<size_t>(i)], i + 1) << name;
    }
  }
}

}  // namespace
