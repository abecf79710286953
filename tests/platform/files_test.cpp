// Checked files: failures stop with the I/O error number; a replaced file
// is either the old one or the new one, whole.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "tests/support/support.h"

namespace {

// Runs the platform's file calls on relative names inside a fresh temporary directory per test,
// then checks exit codes, messages and what is left on disk. A call that must end the process sits
// inside EXPECT_EXIT, which runs it in a child, so the parent carries on and can read the same
// directory afterwards. The rewrite tests go through WriteFileReplacing, with and without its lock
// argument, and the last ones cover the hook for finished changes and line reading.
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
         // Records count from 0, so record 5 of two bytes would start at byte 10, while the file
         // holds only three bytes.
         plat::ReadRecord(f, 5, buf);
       },
       100},
      {"path through a file",
       [] {
         plat::RecordFile f;
         // The parent of x is an ordinary file and not a directory, which gives code 3 and not the
         // 2 of a missing file.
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
  // The expected text is a regular expression, so the literal parentheses need escaping. The
  // number appears both in the message and as the exit status.
  EXPECT_EXIT(
      {
        uint8_t b[5];
        plat::ReadFileBytes("KLtt.ini", b, 5);
      },
      ::testing::ExitedWithCode(2), "I/O error 2 \\(file not found\\) on open of KLtt.ini");
}

// Must run only inside EXPECT_EXIT: it always ends the process, and the injected fault then dies
// with the child. Status 0 is reached only if the write returned, so it tells a finished rewrite
// from a stopped one.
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
    // Accepts any nonzero status but not death by a signal, so a crash would not pass for a
    // reported error.
    EXPECT_EXIT(
        RewriteWithFaultAt(k), [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; }, "I/O error")
        << k;
    EXPECT_EQ(dir.Read("data.bin"), "old!") << "fault at operation " << k;
  }
  // Operations count from 0, so fault 4 lies past the four that a rewrite makes and the new bytes
  // go in.
  EXPECT_EXIT(RewriteWithFaultAt(4), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(dir.Read("data.bin"), "new!");
}

// A rewrite never follows a link planted beside the file, lands at the
// target of a file that is itself a link, and keeps the file's permissions.
TEST(FilesTest, ReplacingFollowsTheFileItselfButNoPlantedLink) {
  namespace fs = std::filesystem;
  testsupport::TempDir dir(false);
  dir.Write("victim", "precious");
  // Each link has a name a rewrite might pick for its temporary file. Writing through one would
  // change the text in victim.
  for (const char* planted : {"KLtt.ini.new", ".KLtt.ini.new", "KLtt.ini.tmp"}) fs::create_symlink("victim", planted);
  fs::create_directory("shared");
  dir.Write("shared/KLtt.ini", "old!!");
  ASSERT_EQ(::chmod("shared/KLtt.ini", 0640), 0);
  fs::create_symlink("shared/KLtt.ini", "KLtt.ini");
  const uint8_t bytes[5] = {1, 0, 3, 2, 4};
  plat::WriteFileReplacing("KLtt.ini", bytes, 5, true);
  EXPECT_EQ(dir.Read("victim"), "precious");
  EXPECT_TRUE(fs::is_symlink("KLtt.ini"));
  // The length is given because the second byte is zero; without it the string would end after one
  // byte.
  EXPECT_EQ(dir.Read("shared/KLtt.ini"), std::string("\1\0\3\2\4", 5));
  struct stat st = {};
  ASSERT_EQ(::stat("shared/KLtt.ini", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // The temporary file must be gone from the target's directory too.
  for (const auto& entry : fs::directory_iterator("shared")) EXPECT_EQ(entry.path().filename(), "KLtt.ini");
}

// Under the lock of the settings write, temporary files a killed rewrite
// left are removed; other files that merely look alike stay.
TEST(FilesTest, ALockedRewriteClearsAwayTheTemporariesOfAKilledOne) {
  namespace fs = std::filesystem;
  testsupport::TempDir dir(false);
  dir.Write("KLtt.ini", "old!!");
  for (const char* left : {".KLtt.ini.a1B2c3", ".KLtt.ini.zzzzzz"}) dir.Write(left, "cut");
  // Temporaries are a dot, the file's name, a dot and six characters. These miss by having five
  // characters, eight characters, no leading dot, or another file's name.
  for (const char* other : {".KLtt.ini.short", ".KLtt.ini.toolong1", "KLtt.ini.abcdef", ".Student.dtb.abcdef"})
    dir.Write(other, "mine");
  const uint8_t bytes[5] = {1, 1, 1, 1, 1};
  plat::WriteFileReplacing("KLtt.ini", bytes, 5, true);
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(".")) names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"KLtt.ini", ".KLtt.ini.short", ".KLtt.ini.toolong1", "KLtt.ini.abcdef",
                                          ".Student.dtb.abcdef"}));
}

TEST(FilesTest, AReadOnlyFileIsNotReplaced) {
  testsupport::TempDir dir(false);
  dir.Write("KLtt.ini", "old!!");
  ASSERT_EQ(::chmod("KLtt.ini", 0444), 0);
  const uint8_t bytes[5] = {1, 1, 1, 1, 1};
  // The refusal must not depend on whether the lock is taken, and the old bytes stay in both
  // cases.
  for (const bool lock : {false, true}) {
    EXPECT_EXIT(plat::WriteFileReplacing("KLtt.ini", bytes, 5, lock), ::testing::ExitedWithCode(5),
                "I/O error 5 \\(file access denied\\) on write of KLtt.ini: the file is read-only");
    EXPECT_EQ(dir.Read("KLtt.ini"), "old!!");
  }
  ::chmod("KLtt.ini", 0644);
}

// The hook a backend uses to copy the files elsewhere: called once each
// time a write-locked change is complete, never for a read.
int settled_count = 0;
void CountSettled() { ++settled_count; }

TEST(FilesTest, EveryCompletedLockedWriteSettlesTheFilesOnce) {
  testsupport::TempDir dir(false);
  plat::SetFilesSettledHook(CountSettled);
  settled_count = 0;
  const uint8_t bytes[5] = {1, 1, 1, 1, 1};
  plat::WriteFileReplacing("KLtt.ini", bytes, 5, true);
  EXPECT_EQ(settled_count, 1);
  plat::WriteFileReplacing("KLtt.ini", bytes, 5, true);
  EXPECT_EQ(settled_count, 2);
  // Without the lock argument the write does not count as a finished change, so the count stays at
  // 2.
  plat::WriteFileReplacing("other.bin", bytes, 5);  // a part of a larger change
  EXPECT_EQ(settled_count, 2);
  plat::RecordFile file;
  // Opened with true and closed without a write, the file leaves the count alone; opened with
  // false and written, it raises it.
  plat::OpenLockedRecordFile(file, "KLtt.ini", 5, true);
  plat::CloseRecordFile(file);
  EXPECT_EQ(settled_count, 2);
  plat::OpenLockedRecordFile(file, "KLtt.ini", 5, false);
  plat::WriteRecord(file, 0, bytes);
  plat::CloseRecordFile(file);
  EXPECT_EQ(settled_count, 3);
  // The hook outlives this test unless cleared, and later writes would go on calling it.
  plat::SetFilesSettledHook(nullptr);
}

TEST(FilesTest, TextLinesAreCutAt128AndEndAtTheFileEnd) {
  testsupport::TempDir dir(false);
  // The first line is 12 characters too long. They must be dropped, not handed out as the next
  // line, which is why the second read expects "second".
  dir.Write("t.txt", std::string(140, 'a') + "\r\nsecond\r\n\r\nlast");
  plat::TextFile f;
  plat::OpenTextFile(f, "t.txt");
  std::string line;
  ASSERT_TRUE(plat::ReadTextLine(f, line));
  EXPECT_EQ(line, std::string(128, 'a'));
  ASSERT_TRUE(plat::ReadTextLine(f, line));
  EXPECT_EQ(line, "second");
  ASSERT_TRUE(plat::ReadTextLine(f, line));
  // A blank line and the end of the file both leave an empty string; only the return value tells
  // them apart.
  EXPECT_EQ(line, "");
  ASSERT_TRUE(plat::ReadTextLine(f, line));
  // The last line has no line ending and still counts as a line.
  EXPECT_EQ(line, "last");
  EXPECT_FALSE(plat::ReadTextLine(f, line));
  EXPECT_EQ(line, "");
  EXPECT_TRUE(plat::TextAtEnd(f));
  // Rewinding must also clear the end state, so that the long first line is read and cut again.
  plat::RewindTextFile(f);
  ASSERT_TRUE(plat::ReadTextLine(f, line));
  EXPECT_EQ(line.size(), 128u);
  plat::CloseTextFile(f);
}

// A rewrite never replaces what is not a regular file (a FIFO as
// Student.bak, a folder as the settings): it stops naming it and leaves it.
TEST(FilesTest, ReplacingRefusesWhatIsNotARegularFile) {
  testsupport::TempDir dir(false);
  ASSERT_EQ(::mkfifo("Student.bak", 0666), 0);
  ASSERT_EQ(::mkdir("KLtt.ini", 0777), 0);
  const uint8_t bytes[5] = {1, 0, 3, 2, 4};
  EXPECT_EXIT(plat::WriteFileReplacing("Student.bak", bytes, 5), ::testing::ExitedWithCode(5),
              "on write of Student.bak: it is not a regular file");
  EXPECT_EXIT(plat::WriteFileReplacing("KLtt.ini", bytes, 5, true), ::testing::ExitedWithCode(5),
              "on write of KLtt.ini: it is not a regular file");
  struct stat st = {};
  ASSERT_EQ(::lstat("Student.bak", &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_TRUE(std::filesystem::is_directory("KLtt.ini"));
}

}  // namespace
