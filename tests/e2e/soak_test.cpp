// Thousands of random keystrokes through the whole tutor, from a fresh
// installation with a few students: no crash, no hang, and the student files
// still whole by the tutor's own reader after every thousand keys.
//
// The count is KLTT_SOAK_KEYS (100,000 unless set), e.g.
//   KLTT_SOAK_KEYS=500000 build/tests/kltt_tests --gtest_filter='Soak*'
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "students/student_files.h"
#include "tests/support/support.h"

namespace {

// Weighted toward the keys that move through screens.
std::string RandomKeys(std::mt19937& rng, int count) {
  static const char* const moves[] = {"Esc", "Enter", "Up", "Down", "Left", "Right", "Home", "End", "PgUp", "PgDn"};
  static const char* const alts[] = {"Alt+F", "Alt+L", "Alt+R", "Alt+O", "Alt+T",
                                     "Alt+A", "Alt+M", "Alt+I", "Alt+9", "Alt+V"};
  static const char* const others[] = {"Tab",    "Backspace", "Space", "F1", "F10", "Insert", "Delete",
                                       "Ctrl+S", "Shift+Tab", "9",     "p",  "&",   "~"};
  std::string script;
  std::uniform_int_distribution<int> kind(0, 99);
  for (int i = 0; i < count; ++i) {
    const int k = kind(rng);
    std::string key;
    if (rng() % 500 == 0) {
      // Asking to leave ends the run early, so it comes only now and then.
      key = rng() % 2 ? "Alt+X" : "-";
    } else if (k < 15) {
      key = "Esc";
    } else if (k < 30) {
      key = "Enter";
    } else if (k < 45) {
      key = moves[rng() % std::size(moves)];
    } else if (k < 55) {
      key = alts[rng() % std::size(alts)];
    } else if (k < 88) {
      const char* letters = "abcdefghijklmnopqrstuvwxyzHPKMIQ;',./[]";
      key = std::string(1, letters[rng() % 39]);
    } else {
      key = others[rng() % std::size(others)];
    }
    if (rng() % 8 == 0) script += "wait " + std::to_string(rng() % 3000) + "\n";
    script += "key " + key + "\n";
  }
  return script;
}

// Every active record is found again through the index; a damaged file
// would stop the reader with its I/O error.
void CheckStudentFiles() {
  ReadStudentRecord(0);
  const int count = StudentBuffer.Status - 1;
  if (count < 0 || count > 400) std::exit(3);
  for (int n = 1; n <= count; ++n) {
    ReadStudentRecord(static_cast<int16_t>(n));
    if (StudentBuffer.Status != 1) std::exit(4);
    const std::string name = StudentBuffer.Name;
    if (FindStudent(name) != 0 || StudentBuffer.Name != name) std::exit(5);
  }
  std::exit(0);
}

TEST(SoakTest, RandomKeysNeverCrashHangOrDamageTheStudentFiles) {
  const char* env = std::getenv("KLTT_SOAK_KEYS");
  const int total = env != nullptr ? std::atoi(env) : 100000;
  testsupport::TempDir dir;
  ASSERT_EQ(testsupport::RunReplay("key Space\nkey Esc\n"
                                   "key Alt+F Enter\ntype Anna\nkey Enter\n"
                                   "key Alt+F Enter\ntype dihv\nkey Enter\n"
                                   "key Alt+F Enter\ntype Somchai\nkey Enter\n"),
            0);
  std::mt19937 rng(20261223);
  size_t taken = 0;
  // A run ends early when it confirms the exit (Up from the File menu's first
  // item reaches Exit); the next run starts the tutor again, until the keys
  // taken reach the count.
  for (int run = 0; taken < static_cast<size_t>(total) && run < total / 10; ++run) {
    const size_t done = taken;
    const std::string script = "key Space\n" + RandomKeys(rng, 1000);
    const int code = testsupport::RunReplay(script, "--keys-taken");
    ASSERT_EQ(code, 0) << "after " << done << " keys:\n" << dir.Read("replay.err");
    size_t used = 0, given = 0;
    ASSERT_EQ(std::sscanf(dir.Read("replay.out").c_str(), "keys taken: %zu of %zu", &used, &given), 2);
    taken += used;
    ASSERT_EXIT(CheckStudentFiles(), ::testing::ExitedWithCode(0), "") << "after " << done << " keys";
    ASSERT_EQ(dir.Read("KLtt.ini").size(), 5u);
  }
  EXPECT_GE(taken, static_cast<size_t>(total));
  std::printf("soak: %zu of %d keys taken\n", taken, total);
}

}  // namespace
