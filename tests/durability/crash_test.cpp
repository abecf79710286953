// The student file operations killed at every write, fsync, rename and close
// system call: a real child process (the student driver) runs under strace,
// which kills it at the Nth call of one kind, for N = 1, 2, ... until the
// operation gets through. After every kill the tutor's own reader must find
// every student who was there before (in the old or the new state), no name
// twice, and the next registration must keep everyone.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "history/history.h"
#include "students/student_files.h"
#include "tests/durability/durability_support.h"
#include "tests/support/student_fixture.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;
using durability::Students;

// Runs the driver killed at the nth call of `syscall`; true when it got
// through (the call was never reached).
bool RunKilledAt(const std::string& syscall, int n, const std::string& args) {
  const std::string command = "strace -f -qq -o /dev/null -e trace=" + syscall + " -e inject=" + syscall +
                              ":signal=KILL:when=" + std::to_string(n) + " '" + KLTT_STUDENT_DRIVER + "' " + args +
                              " > driver.out 2> driver.err";
  const int status = std::system(command.c_str());
  if (status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  // Killed: strace passes the signal on (or exits 128 + 9).
  const bool killed = status != -1 && ((WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ||
                                       (WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGKILL));
  EXPECT_TRUE(killed) << args << " at " << syscall << " " << n << ": status " << status << "\n"
                      << durability::ReadFile("driver.err");
  return false;
}

struct Operation {
  const char* what;
  std::string args;
  // Names that may be missing afterwards, and names that may be new.
  std::set<std::string> may_go;
  std::set<std::string> may_come;
  bool all_or_none = false;  // erase
  std::string saved;         // save: this student's page is old or new
  int16_t saved_page = 0;
};

class CrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("strace -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "strace and the sanitizer runtime do not mix; the plain build runs this test";
#endif
    // 23 names fill bucket 27, so a 24th takes an overflow bucket; three
    // more students elsewhere.
    durability::CreateFiles();
    chain_ = testsupport::NamesWithHash(27, 24);
    for (size_t i = 0; i < 23; ++i) ASSERT_EQ(durability::Register(chain_[i], static_cast<int16_t>(i + 2)), 0);
    for (const char* name : {"Ann", "Bob", "Cid"}) ASSERT_EQ(durability::Register(name, 40), 0);
    base_ = durability::SaveFiles();
  }

  // Kills the operation at every call of each kind; returns the kill points.
  std::map<std::string, int> KillEverywhere(const Operation& op) {
    const Students before = durability::ReadStudents();
    const durability::FileSet files = durability::SaveFiles();
    std::map<std::string, int> points;
    for (const char* syscall : {"write", "fsync", "rename", "close"}) {
      int n = 1;
      for (; n < 400; ++n) {
        durability::RestoreFiles(files);
        const bool completed = RunKilledAt(syscall, n, op.args);
        Check(op, before, std::string(syscall) + " " + std::to_string(n));
        if (completed || ::testing::Test::HasFailure()) break;
      }
      points[syscall] = n - 1;
    }
    return points;
  }

  void Check(const Operation& op, const Students& before, const std::string& where) {
    SCOPED_TRACE(std::string(op.what) + ", killed at " + where);
    ASSERT_TRUE(durability::ReadableInChild()) << "the reader stops on the files left";
    const Students after = durability::ReadStudents();  // also checks: no name twice
    if (op.all_or_none && after.empty()) return;
    for (const auto& [name, page] : before) {
      if (op.may_go.count(name) != 0) continue;
      ASSERT_EQ(after.count(name), 1u) << name << " is lost";
      if (name == op.saved) {
        EXPECT_TRUE(after.at(name) == page || after.at(name) == op.saved_page) << name;
      } else {
        EXPECT_EQ(after.at(name), page) << name << "'s progress";
      }
    }
    for (const auto& [name, page] : after)
      ASSERT_TRUE(before.count(name) != 0 || op.may_come.count(name) != 0) << name << " comes from nowhere";
    // A rename leaves the student under one of the names at least.
    if (op.may_go.size() == 1 && op.may_come.size() == 1 && !op.all_or_none) {
      EXPECT_TRUE(after.count(*op.may_go.begin()) + after.count(*op.may_come.begin()) >= 1) << "renamed student lost";
    }
    // The next registration keeps everyone, and a name that is not listed
    // is free: no half-registered student hides behind it.
    Students expected = after;
    ASSERT_EQ(durability::Register("Zed", 3), StudentDone);
    expected["Zed"] = 3;
    for (const std::string& name : op.may_come) {
      if (after.count(name) != 0) continue;
      ASSERT_EQ(durability::Register(name, 5), StudentDone) << name << " is not listed, yet taken";
      expected[name] = 5;
    }
    EXPECT_EQ(durability::ReadStudents(), expected);
    // The next compaction keeps everyone too, and clears away what the
    // killed rewrite left.
    CompactStudentFiles();
    EXPECT_EQ(durability::ReadStudents(), expected);
    for (const auto& entry : fs::directory_iterator("."))
      EXPECT_NE(entry.path().filename().string().rfind(".Student.", 0), 0u) << entry.path() << " is left";
  }

  testsupport::TempDir dir_{false};
  std::vector<std::string> chain_;
  durability::FileSet base_;
};

TEST_F(CrashTest, EveryOperationKilledAtEverySystemCallLosesNoStudent) {
  const std::vector<Operation> ops = {
      {"registration", "register Dee 1", {}, {"Dee"}, false, "", 0},
      {"registration into a new overflow bucket", "register " + chain_[23] + " 1", {}, {chain_[23]}, false, "", 0},
      {"deletion", "delete Bob", {"Bob"}, {}, false, "", 0},
      {"rename", "rename Ann Anna", {"Ann"}, {"Anna"}, false, "", 0},
      {"saved progress", "save Cid 77", {}, {}, false, "Cid", 77},
      {"compaction", "compact", {}, {}, false, "", 0},
      {"erase", "erase", {}, {}, true, "", 0},
  };
  std::printf("kill points per operation (write, fsync, rename, close):\n");
  for (const Operation& op : ops) {
    durability::RestoreFiles(base_);
    // Compaction is killed with a deleted record waiting in the files.
    if (op.args == "compact") {
      ASSERT_EQ(DeleteStudent("Bob"), 0);
    }
    const auto points = KillEverywhere(op);
    std::printf("  %-42s %3d %3d %3d %3d\n", op.what, points.at("write"), points.at("fsync"), points.at("rename"),
                points.at("close"));
    std::fflush(stdout);
    if (HasFailure()) return;
  }
}

// The settings file killed the same way: it is the old five bytes or the new
// ones, never cut, never missing.
TEST_F(CrashTest, TheSettingsWriteKilledAtEverySystemCallLeavesTheOldOrTheNewFile) {
  const std::string old_settings("\001\001\001\001\004", 5);
  const std::string new_settings("\001\000\001\001\004", 5);
  int points = 0;
  for (const char* syscall : {"write", "fsync", "rename", "close"}) {
    for (int n = 1; n < 100; ++n) {
      dir_.Write("KLtt.ini", old_settings);
      const bool completed = RunKilledAt(syscall, n, "sound");
      const std::string now = dir_.Read("KLtt.ini");
      ASSERT_TRUE(now == old_settings || (now == new_settings)) << "killed at " << syscall << " " << n;
      if (completed) {
        EXPECT_EQ(now, new_settings);
        break;
      }
      ++points;
    }
  }
  std::printf("settings write: %d kill points\n", points);
}

// Typed lines kept while the tutor is killed at each system call: the
// history holds the whole rows written before the kill, in order, nothing
// cut, and every student is still there.
TEST_F(CrashTest, TypedLinesKilledAtEverySystemCallLeaveWholeRows) {
  const Students before = durability::ReadStudents();
  const durability::FileSet files = durability::SaveFiles();
  const std::string half_written = "H1|1|5 Jan 2026|09:00:00|Ann|2026-01-05|10";  // an earlier tutor's cut row
  int points = 0;
  for (const char* syscall : {"write", "fsync", "rename", "close"}) {
    for (int n = 1; n < 100; ++n) {
      durability::RestoreFiles(files);
      dir_.Write(HistoryFileName, half_written);
      const bool completed = RunKilledAt(syscall, n, "history Ann 3");
      SCOPED_TRACE(std::string("killed at ") + syscall + " " + std::to_string(n));
      HistoryReader reader;
      HistoryRow row;
      std::vector<int> lines;
      while (NextHistoryRow(reader, row)) lines.push_back(row.line);
      EXPECT_EQ(reader.lines_skipped, 1u) << "only the cut row before";
      for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], static_cast<int>(i + 1));
      EXPECT_LE(lines.size(), 3u);
      if (completed) {
        EXPECT_EQ(lines.size(), 3u);
      }
      EXPECT_EQ(durability::ReadStudents(), before);
      if (completed || HasFailure()) break;
      ++points;
    }
  }
  std::printf("typed lines: %d kill points\n", points);
}

}  // namespace
