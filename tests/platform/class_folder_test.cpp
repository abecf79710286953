// Laying out a class folder from the delivered files: what is copied, what
// is renewed by content, and what is never touched.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/platform.h"
#include "tests/support/support.h"

namespace fs = std::filesystem;

namespace {

class ClassFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    delivered_ = dir_.path() + "/delivered";
    class_ = dir_.path() + "/ห้อง 4";
    fs::create_directories(delivered_);
    for (const auto& [name, bytes] : {std::pair<std::string, std::string>{"Intro.thi", "course v2\r\n\x1a"},
                                      {"Font1.Big", "font"},
                                      {"KLtt.ini", "\x01\x01\x01\x01\x01"},
                                      {"Student.idx", "empty idx"},
                                      {"Student.dtb", "empty dtb"}})
      dir_.Write("delivered/" + name, bytes);
  }
  void TearDown() override { plat::EnterFolder(dir_.path()); }

  // Lays the class folder out; "" or the error.
  std::string Open() {
    std::string error;
    const bool opened = plat::OpenClassFolder(class_, delivered_, error);
    plat::EnterFolder(dir_.path());
    return opened ? "" : error.empty() ? "(no message)" : error;
  }
  // The class folder's files, by UTF-8 names on every system.
  fs::path ClassPath(const std::string& name) const {
    const std::string utf8 = class_ + "/" + name;
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
  }
  std::string In(const std::string& name) const {
    std::ifstream in(ClassPath(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void Put(const std::string& name, const std::string& bytes) const {
    std::ofstream(ClassPath(name), std::ios::binary | std::ios::trunc) << bytes;
  }

  testsupport::TempDir dir_{false};
  std::string delivered_;
  std::string class_;
};

TEST_F(ClassFolderTest, AFirstUseGetsEveryDeliveredFile) {
  EXPECT_EQ(Open(), "");
  for (const char* name : {"Intro.thi", "Font1.Big", "KLtt.ini", "Student.idx", "Student.dtb"})
    EXPECT_EQ(In(name), dir_.Read(std::string("delivered/") + name)) << name;
  // Nothing else: no temporary left.
  int files = 0;
  for (const auto& entry : fs::directory_iterator(ClassPath(""))) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 5);
}

TEST_F(ClassFolderTest, ACourseFileThatDiffersIsRenewedButTheClassIsKept) {
  ASSERT_EQ(Open(), "");
  Put("Intro.thi", "course v1");
  Put("KLtt.ini", "\x02\x02\x02\x02\x02");
  Put("Student.dtb", "the class's students");
  Put("Student.idx", "their index");
  fs::remove(ClassPath("Font1.Big"));
  EXPECT_EQ(Open(), "");
  EXPECT_EQ(In("Intro.thi"), "course v2\r\n\x1a");
  EXPECT_EQ(In("Font1.Big"), "font");
  EXPECT_EQ(In("KLtt.ini"), "\x02\x02\x02\x02\x02");
  EXPECT_EQ(In("Student.dtb"), "the class's students");
  EXPECT_EQ(In("Student.idx"), "their index");
}

// The data file is the class; the index is made again from it by the tutor.
TEST_F(ClassFolderTest, AnIndexWithoutItsDataFileIsRefusedUnlessItIsTheEmptyOne) {
  ASSERT_EQ(Open(), "");
  // Students in Student.dtb, its index gone: the folder is used, and the
  // index is left for the tutor to make from the students (never the empty
  // one in its place).
  Put("Student.dtb", "the class's students");
  fs::remove(ClassPath("Student.idx"));
  EXPECT_EQ(Open(), "");
  EXPECT_EQ(In("Student.dtb"), "the class's students");
  EXPECT_FALSE(fs::exists(ClassPath("Student.idx")));
  // An index whose data file is gone: refused, nothing changed.
  Put("Student.idx", "their index");
  fs::remove(ClassPath("Student.dtb"));
  const std::string error = Open();
  EXPECT_NE(error.find("Student.dtb is missing"), std::string::npos) << error;
  EXPECT_NE(error.find("ห้อง 4"), std::string::npos) << error;
  EXPECT_EQ(In("Student.idx"), "their index");
  EXPECT_FALSE(fs::exists(ClassPath("Student.dtb")));
  // The delivered empty index alone (a first use cut short): completed.
  Put("Student.idx", "empty idx");
  EXPECT_EQ(Open(), "");
  EXPECT_EQ(In("Student.dtb"), "empty dtb");
  EXPECT_EQ(In("Student.idx"), "empty idx");
}

}  // namespace
