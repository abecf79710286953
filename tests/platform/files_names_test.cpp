// The checked files where names and bytes are unusual: a folder named in
// Thai with spaces whose path is longer than 260 characters, bytes that a
// text mode would change (CR LF, 0x1A), and a file replaced while another
// program still has the old one open. Runs on Windows as on Linux.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/support/support.h"

namespace fs = std::filesystem;

namespace {

fs::path Utf8Path(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

std::string ReadAll(const std::string& name) {
  plat::RecordFile f;
  plat::OpenRecordFile(f, name, 1, true);
  std::vector<uint8_t> bytes;
  plat::ReadAllRecords(f, bytes);
  plat::CloseRecordFile(f);
  return std::string(bytes.begin(), bytes.end());
}

void WriteAll(const std::string& name, const std::string& bytes) {
  plat::WriteFileReplacing(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), true);
}

// CR LF, a lone LF, the DOS end-of-file byte and a NUL, as the course and
// student files hold them.
const std::string Binary(
    "line\r\nnext\n\x1a"
    "after\0end\r",
    22);

TEST(FilesNamesTest, ALongThaiFolderWithSpacesHoldsFilesByteForByte) {
  testsupport::TempDir dir(false);
  // "ห้องเรียน ป.4" and a long subfolder name, eight times: over 260
  // characters (and bytes) from the root.
  std::string folder = "ห้องเรียน ป.4";
  for (int i = 0; i < 8; ++i) folder += "/โฟลเดอร์ของชั้นเรียน " + std::to_string(i);
  const fs::path absolute = fs::current_path() / Utf8Path(folder);
  ASSERT_GT(absolute.u8string().size(), 260u);
  std::error_code ec;
  fs::create_directories(absolute, ec);
  ASSERT_FALSE(ec) << ec.message();
  const std::u8string text = absolute.u8string();
  const std::string base(text.begin(), text.end());

  // Through the full path, then from inside the folder by name.
  const std::string file = base + "/Student.dtb";
  plat::RecordFile f;
  plat::CreateRecordFile(f, file, static_cast<int>(Binary.size()));
  plat::WriteRecord(f, 0, reinterpret_cast<const uint8_t*>(Binary.data()));
  plat::CloseRecordFile(f);
  EXPECT_EQ(ReadAll(file), Binary);
  EXPECT_EQ(fs::file_size(Utf8Path(file)), Binary.size());

  WriteAll(base + "/KLtt.ini", Binary);
  WriteAll(base + "/KLtt.ini", "\x01\x01\x01\x01\x01");
  EXPECT_EQ(ReadAll(base + "/KLtt.ini"), "\x01\x01\x01\x01\x01");
  ASSERT_TRUE(plat::EnterFolder(base));
  EXPECT_EQ(ReadAll("Student.dtb"), Binary);
  // Only the two files: no temporary left.
  int files = 0;
  for (const auto& entry : fs::directory_iterator(".")) files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 2);
  // Removed level by level from the inside, by short names: the whole path
  // is too long for some of the system's own calls.
  fs::path level = absolute;
  for (int i = 0; i < 9; ++i) {  // the eight subfolders and the Thai one
    const fs::path name = level.filename();
    level = level.parent_path();
    const std::u8string up = level.u8string();
    ASSERT_TRUE(plat::EnterFolder(std::string(up.begin(), up.end())));
    fs::remove_all(name, ec);
  }
  plat::EnterFolder(dir.path());
}

TEST(FilesNamesTest, AFileOpenInAnotherProgramIsStillReplacedInOneStep) {
  testsupport::TempDir dir(false);
  dir.Write("KLtt.ini", "old!!");
  // Another tutor reading the old file (a handle of its own, shared as the
  // tutor shares its files).
  plat::RecordFile reader;
  plat::OpenRecordFile(reader, "KLtt.ini", 5, false);
  WriteAll("KLtt.ini", "new!!");
  EXPECT_EQ(dir.Read("KLtt.ini"), "new!!");
  // The reader still has the old file whole.
  uint8_t bytes[5];
  plat::ReadRecord(reader, 0, bytes);
  EXPECT_EQ(std::string(bytes, bytes + 5), "old!!");
  plat::CloseRecordFile(reader);
  // And the name is the new file for whoever opens it next; nothing beside.
  EXPECT_EQ(ReadAll("KLtt.ini"), "new!!");
  int files = 0;
  for (const auto& entry : fs::directory_iterator(".")) files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1);
}

}  // namespace
