// Checked files: failures stop with the I/O error number; a replaced file
// is either the old one or the new one, whole.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "tests/support/support.h"

namespace {

TEST(FilesTest, FailuresStopWithTheirIoErrorNumber) {
  testsupport::TempDir dir(false);
  dir.Write("short.dat", "abc");
  struct Case {
    const char* what;
    void (*run)();
    int code;
  } cases[] = {
      {"missing file",
       [] {
         plat::TextFile f;
         plat::OpenTextFile(f, "absent.txt");
       },
       2},
      {"short read",
       [] {
         uint8_t buf[5];
         plat::ReadFileBytes("short.dat", buf, 5);
       },
       100},
      {"record past the end",
       [] {
         plat::RecordFile f;
         plat::OpenRecordFile(f, "short.dat", 2);
         uint8_t buf[2];
         plat::ReadRecord(f, 5, buf);
       },
       100},
      {"path through a file",
       [] {
         plat::RecordFile f;
         plat::CreateRecordFile(f, "short.dat/x", 2);
       },
       3},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(c.run(), ::testing::ExitedWithCode(c.code), "I/O error") << c.what;
  }
}

TEST(FilesTest, ErrorLineNamesTheFileAndTheOperation) {
  testsupport::TempDir dir(false);
  EXPECT_EXIT(
      {
        uint8_t b[5];
        plat::ReadFileBytes("KLtt.ini", b, 5);
      },
      ::testing::ExitedWithCode(2), "I/O error 2 \\(file not found\\) on open of KLtt.ini");
}

void RewriteWithFaultAt(int k) {
  plat::InjectFileFault(k);
  const uint8_t bytes[4] = {'n', 'e', 'w', '!'};
  plat::WriteFileReplacing("data.bin", bytes, 4);
  std::exit(0);
}

TEST(FilesTest, ReplacingKeepsTheOldFileUntilTheNewOneIsComplete) {
  testsupport::TempDir dir(false);
  dir.Write("data.bin", "old!");
  // Open, write, close and rename fail in turn: the old file survives each.
  for (int k = 0; k < 4; ++k) {
    EXPECT_EXIT(
        RewriteWithFaultAt(k), [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; }, "I/O error")
        << k;
    EXPECT_EQ(dir.Read("data.bin"), "old!") << "fault at operation " << k;
  }
  EXPECT_EXIT(RewriteWithFaultAt(4), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(dir.Read("data.bin"), "new!");
}

TEST(FilesTest, TextLinesAreCutAt128AndEndAtTheFileEnd) {
  testsupport::TempDir dir(false);
  dir.Write("t.txt", std::string(140, 'a') + "\r\nsecond\r\n\r\nlast");
  plat::TextFile f;
  plat::OpenTextFile(f, "t.txt");
  std::string line;
  ASSERT_TRUE(plat::ReadTextLine(f, line));
  EXPECT_EQ(line, std::string(128, 'a'));
  ASSERT_TRUE(plat::ReadTextLine(f, line));
  EXPECT_EQ(line, "second");
  ASSERT_TRUE(plat::ReadTextLine(f, line));
  EXPECT_EQ(line, "");
  ASSERT_TRUE(plat::ReadTextLine(f, line));
  EXPECT_EQ(line, "last");
  EXPECT_FALSE(plat::ReadTextLine(f, line));
  EXPECT_EQ(line, "");
  EXPECT_TRUE(plat::TextAtEnd(f));
  plat::RewindTextFile(f);
  ASSERT_TRUE(plat::ReadTextLine(f, line));
  EXPECT_EQ(line.size(), 128u);
  plat::CloseTextFile(f);
}

}  // namespace
