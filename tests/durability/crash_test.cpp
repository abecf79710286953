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

// An error injected at each call of each kind (an input/output error of the
// disk or share, a refusal) stops the operation with one line that names a
// student file, the operation, and the system's own reason; never another
// cause (an EIO from the lock call is no "too many open files"), and no
// student is lost.
TEST_F(CrashTest, InjectedErrorsAreReportedInTheSystemsOwnWords) {
  const struct {
    const char* error;
    const char* words;
  } errors[] = {
      {"EIO", "input/output error"},
      {"EACCES", "permission denied"},
  };
  const Students before = durability::ReadStudents();
  int stops = 0;
  for (const auto& e : errors) {
    for (const char* syscall : {"openat", "fcntl", "read", "write", "fsync", "rename"}) {
      for (int n = 1; n < 200; ++n) {
        SCOPED_TRACE(std::string(e.error) + " at " + syscall + " " + std::to_string(n));
        durability::RestoreFiles(base_);
        const std::string command = std::string("strace -f -qq -o /dev/null -e trace=") + syscall +
                                    " -e inject=" + syscall + ":error=" + e.error + ":when=" + std::to_string(n) +
                                    " -P Student.dtb -P Student.idx -P Student.bak -P . sh -c \"exec '" +
                                    KLTT_STUDENT_DRIVER + "' rename Ann Anna > driver.out 2> driver.err\" 2> /dev/null";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 0) break;
        ++stops;
        const std::string err = durability::ReadFile("driver.err");
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find("Student."), std::string::npos) << err;
        EXPECT_NE(err.find(e.words), std::string::npos) << err;
        EXPECT_EQ(err.find("too many open files"), std::string::npos) << err;
        // Nobody is lost: Ann is there under one of her names.
        const Students after = durability::ReadStudents();
        for (const auto& [name, page] : before)
          EXPECT_EQ(after.count(name), name == "Ann" ? after.count(name) : 1u) << name;
        EXPECT_GE(after.count("Ann") + after.count("Anna"), 1u);
        if (HasFailure()) return;
      }
    }
  }
  std::printf("injected errors: %d stops, each named in the system's words\n", stops);
}

void RemoveDamagedCopies() {
  for (const auto& entry : fs::directory_iterator("."))
    if (entry.path().filename().string().find(".damaged-") != std::string::npos) fs::remove(entry);
}

// Every copy kept aside is of `file` and the whole of `damaged`.
void ExpectDamagedCopiesWhole(const std::string& file, const std::string& damaged) {
  for (const auto& entry : fs::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    if (name.find(".damaged-") != std::string::npos) {
      EXPECT_EQ(name.rfind(file + ".damaged-", 0), 0u) << name;
      EXPECT_EQ(durability::ReadFile(name), damaged) << name << " is not the whole damaged file";
    }
  }
}

// The tutor's reader finds every student of `expected` with its page, Cid's
// the old one or the new 77, and no other.
void ExpectSoundStudentsKept(const Students& expected) {
  ASSERT_TRUE(durability::ReadableInChild());
  const Students after = durability::ReadStudents();
  for (const auto& [name, page] : expected) {
    ASSERT_EQ(after.count(name), 1u) << name << " is lost";
    if (name == "Cid") {
      EXPECT_TRUE(after.at(name) == page || after.at(name) == 77);
    } else {
      EXPECT_EQ(after.at(name), page) << name;
    }
  }
  EXPECT_EQ(after.size(), expected.size());
}

// The mend of a damaged file killed at every system call: after any kill the
// tutor's reader finds every student that was sound (in the old or the new
// progress), a copy kept aside is always the whole damaged file, and nothing
// is removed.
TEST_F(CrashTest, AMendKilledAtEverySystemCallLosesNoSoundStudent) {
  const struct {
    const char* what;
    const char* file;
    void (*damage)(std::string& bytes);
    const char* lost;  // the student of the damaged record, or ""
  } damages[] = {
      {"index cut short", "Student.idx", [](std::string& b) { b.resize(27 * 535 + 100); }, ""},
      {"index zeroed", "Student.idx", [](std::string& b) { b.assign(b.size(), '\0'); }, ""},
      {"a record of the data file damaged", "Student.dtb",
       [](std::string& b) { b[static_cast<size_t>(24) * 64] = 7; },  // record 24: Ann
       "Ann"},
  };
  std::printf("mend kill points (write, fsync, renameat2, rename, close):\n");
  for (const auto& d : damages) {
    durability::RestoreFiles(base_);
    Students expected = durability::ReadStudents();
    if (*d.lost != '\0') expected.erase(d.lost);
    std::string damaged = durability::ReadFile(d.file);
    d.damage(damaged);
    std::FILE* f = std::fopen(d.file, "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(damaged.data(), 1, damaged.size(), f);
    std::fclose(f);
    const durability::FileSet files = durability::SaveFiles();
    std::vector<int> points;
    for (const char* syscall : {"write", "fsync", "renameat2", "rename", "close"}) {
      int n = 1;
      for (; n < 400; ++n) {
        SCOPED_TRACE(std::string(d.what) + ", killed at " + syscall + " " + std::to_string(n));
        RemoveDamagedCopies();
        durability::RestoreFiles(files);
        const bool completed = RunKilledAt(syscall, n, "save Cid 77");
        ExpectDamagedCopiesWhole(d.file, damaged);
        ExpectSoundStudentsKept(expected);
        if (completed || HasFailure()) break;
      }
      points.push_back(n - 1);
      if (HasFailure()) return;
    }
    std::printf("  %-42s %3d %3d %3d %3d %3d\n", d.what, points[0], points[1], points[2], points[3], points[4]);
  }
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
