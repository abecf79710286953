// A failure at each checked file call of a registration and of a settings
// write (open, lock, read, write, flush, temporary, close, rename): the stop
// names the file and the call, and the class is whole afterwards. Runs in
// one process (the stop is caught by the error handler), so it runs on
// Windows as on Linux.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "students/student_files.h"
#include "tests/support/student_fixture.h"
#include "tests/support/support.h"

namespace {

struct Stopped {
  int code;
};

[[noreturn]] void ThrowStop(int code) { throw Stopped{code}; }

// The files of the folder that are not the class's own: temporaries left.
std::set<std::string> StrayFiles(const std::set<std::string>& known) {
  std::set<std::string> stray;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    if (known.count(entry.path().filename().string()) == 0) stray.insert(entry.path().filename().string());
  return stray;
}

struct Operation {
  const char* what;
  void (*run)();
};

void PrintTo(const Operation& operation, std::ostream* os) { *os << operation.what; }

class FileFaultsTest : public ::testing::TestWithParam<Operation> {
 protected:
  void SetUp() override { plat::SetIoErrorHandler(ThrowStop); }
  void TearDown() override {
    plat::InjectFileFault(-1);
    plat::SetIoErrorHandler(nullptr);
  }
};

TEST_P(FileFaultsTest, EachFailingCallStopsWithItsMessageAndLosesNothing) {
  testsupport::TempDir dir;
  for (const char* name : {"Ann", "Bob"}) {
    testsupport::FillNewStudent(name);
    ASSERT_EQ(AddStudent(name), StudentDone);
  }
  const std::string idx = dir.Read("Student.idx"), dtb = dir.Read("Student.dtb"), ini = dir.Read("KLtt.ini");
  // Student.bak: the copy a compaction keeps of the students before it.
  std::set<std::string> known = {"Student.bak"};
  for (const auto& entry : std::filesystem::directory_iterator(".")) known.insert(entry.path().filename().string());

  std::set<std::string> calls;
  bool completed = false;
  for (int k = 0; !completed && k < 100; ++k) {
    dir.Write("Student.idx", idx);
    dir.Write("Student.dtb", dtb);
    dir.Write("KLtt.ini", ini);
    testing::internal::CaptureStderr();
    plat::InjectFileFault(k);
    int code = 0;
    try {
      GetParam().run();
      completed = true;
    } catch (const Stopped& stop) {
      code = stop.code;
    }
    plat::InjectFileFault(-1);
    const std::string said = testing::internal::GetCapturedStderr();
    if (!completed) {
      EXPECT_NE(code, 0) << k;
      // "kltt: I/O error N (...) on CALL of FILE"
      const size_t on = said.find(") on ");
      const size_t of = said.find(" of ", on);
      ASSERT_TRUE(said.rfind("kltt: I/O error ", 0) == 0 && on != std::string::npos && of != std::string::npos)
          << "fault at call " << k << ": " << said;
      calls.insert(said.substr(on + 5, of - on - 5));
      EXPECT_NE(said.find("Student.") == std::string::npos ? said.find("KLtt.ini") : 0, std::string::npos) << said;
    }
    // Nothing lost: both students there, the settings whole, no temporary
    // left behind.
    EXPECT_EQ(FindStudent("Ann"), StudentDone) << "after a fault at call " << k << ": " << said;
    EXPECT_EQ(FindStudent("Bob"), StudentDone) << "after a fault at call " << k << ": " << said;
    EXPECT_EQ(dir.Read("KLtt.ini").size(), ini.size()) << k;
    EXPECT_TRUE(StrayFiles(known).empty()) << "left after a fault at call " << k << ": " << *StrayFiles(known).begin();
  }
  EXPECT_TRUE(completed);
  std::string list;
  for (const std::string& c : calls) list += c + " ";
  std::printf("%s: calls that failed in turn: %s\n", GetParam().what, list.c_str());
  // The calls the brief of each operation has: open, lock, and writes.
  EXPECT_TRUE(calls.count("open") && calls.count("lock") && calls.count("write")) << list;
}

const Operation operations[] = {
    {"registration",
     [] {
       testsupport::FillNewStudent("Cid");
       AddStudent("Cid");
     }},
    {"settings",
     [] {
       const uint8_t bytes[5] = {1, 2, 1, 2, 1};
       plat::WriteFileReplacing("KLtt.ini", bytes, 5, true);
     }},
    {"compaction", [] { CompactStudentFiles(); }},
};

INSTANTIATE_TEST_SUITE_P(Operations, FileFaultsTest, ::testing::ValuesIn(operations),
                         [](const auto& param_info) { return std::string(param_info.param.what); });

}  // namespace
