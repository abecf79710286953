// The replay cases of tests/replays/cases.txt: each script run through the
// whole tutor, its screenshots, student records and exit code checked.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "tests/support/support.h"

namespace {

// One line of cases.txt, its fields split at white space: name, script, then any number of checks.
// The word known among the checks sets the flag instead of adding a check.
struct ReplayCase {
  std::string name;
  std::string script;  // file name in tests/replays
  std::vector<std::string> checks;
  bool known = false;
};

// GoogleTest finds this by argument-dependent lookup and prints the script name for a parameter.
void PrintTo(const ReplayCase& c, std::ostream* os) { *os << c.script; }

std::string ReplayDir() { return std::string(KLTT_SOURCE_DIR) + "/tests/replays/"; }

std::vector<ReplayCase> ReadCases() {
  std::vector<ReplayCase> cases;
  std::ifstream in(ReplayDir() + "cases.txt");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    ReplayCase c;
    // A blank line fails the extraction, so the name is looked at only when there is one.
    if (!(fields >> c.name) || c.name[0] == '#') continue;
    fields >> c.script;
    for (std::string check; fields >> check;) {
      if (check == "known") {
        c.known = true;
      } else {
        c.checks.push_back(check);
      }
    }
    cases.push_back(c);
  }
  return cases;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Hex(const std::string& bytes) {
  std::string hex;
  char two[3];
  for (const char b : bytes) {
    // Without the cast, a byte from 0x80 up would be sign-extended where char is signed and print
    // as ffffff.., cut to "ff" by the buffer.
    std::snprintf(two, sizeof two, "%02x", static_cast<unsigned char>(b));
    hex += two;
  }
  return hex;
}

// One check after the run: "" when it holds, otherwise what went wrong.
std::string Check(const std::string& check, int exit_code, const testsupport::TempDir& dir) {
  // "record:2=0a1b" has its colon at 6 and equals at 8, giving kind "record", what "2" and
  // expected "0a1b". "exit:0" has no equals, so what runs to the end and expected stays empty.
  const size_t colon = check.find(':');
  const size_t equals = check.find('=');
  const std::string kind = check.substr(0, colon);
  const std::string what =
      check.substr(colon + 1, equals == std::string::npos ? std::string::npos : equals - colon - 1);
  const std::string expected = equals == std::string::npos ? "" : check.substr(equals + 1);
  if (kind == "exit") return exit_code == std::stoi(what) ? "" : "exit code " + std::to_string(exit_code);
  if (kind == "shot") {
    testsupport::ShowPixels(testsupport::LoadPng(what));
    const ::testing::AssertionResult same = testsupport::MatchesGolden(expected);
    return same ? "" : same.message();
  }
  if (kind == "record") {
    const size_t n = std::stoul(what);
    // Records are 64 bytes each, counted from 0: record 2 is bytes 128 to 191. The expected text
    // must be lower-case hex, as Hex writes it.
    const std::string record = Hex(dir.Read("Student.dtb").substr(n * 64, 64));
    return record == expected ? "" : "record " + what + " is " + record;
  }
  return "unknown check " + check;
}

class ReplayCaseTest : public ::testing::TestWithParam<ReplayCase> {};

TEST_P(ReplayCaseTest, Checks) {
  const ReplayCase& c = GetParam();
  const std::string script = ReadText(ReplayDir() + c.script);
  ASSERT_FALSE(script.empty()) << "no script " << c.script;
  // Made before the run, because the screenshots go to the current directory and the checks read
  // their results through dir.
  testsupport::TempDir dir;
  const int exit_code = testsupport::RunReplay(script, "--shots .");
  testsupport::StartHeadless();

  std::vector<std::string> failed;
  bool exit_checked = false;
  for (const std::string& check : c.checks) {
    exit_checked = exit_checked || check.rfind("exit:", 0) == 0;
    const std::string what = Check(check, exit_code, dir);
    if (!what.empty()) failed.push_back(check + ": " + what);
  }
  // A case without an exit check of its own must still end with code 0.
  if (!exit_checked && exit_code != 0)
    failed.push_back("exit code " + std::to_string(exit_code) + " " + dir.Read("replay.err"));

  // A known case is skipped while it fails and fails once it passes, so a stale mark can't stay.
  // Both macros return, so the loop below serves only the other cases.
  if (c.known) {
    if (failed.empty()) FAIL() << c.name << " passes now: take its known mark away";
    std::string list;
    for (const std::string& f : failed) list += "\n  " + f;
    GTEST_SKIP() << "known deviation:" << list;
  }
  for (const std::string& f : failed) ADD_FAILURE() << f;
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Replay, ReplayCaseTest, ::testing::ValuesIn(ReadCases()),
                         [](const ::testing::TestParamInfo<ReplayCase>& case_info) { return case_info.param.name; });

}  // namespace
