// Two tutors on one data folder at once: two processes registering,
// renaming, deleting and storing progress on the same student files, many
// times over, while two more write the settings. Every operation locks the files and reads them afresh, so
// nothing is lost: every student a process registered (under its last name)
// is there at the end, once; progress saved for a student the other tutor
// renamed or deleted meanwhile is reported, not silently dropped.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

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

}  // namespace
