// A data file that goes missing, cannot be written or is damaged stops the
// tutor with its I/O error number and one line on standard error naming the
// file; it never crashes, hangs or writes the settings. A tip file that is
// merely odd is shown as well as it can be.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "platform/platform.h"
#include "shell/screens.h"
#include "students/student_files.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;

// Past the title screen and the tip, then one student registered ("ab",
// typed in English mode after Esc switches the editor).
const std::string Started = "key Space Esc\n";
const std::string Registered = Started + "key Alt+F Enter\nkey Esc\ntype ab\nkey Enter\n";
const std::string ThaiLesson = "key Alt+L Enter\n";
const std::string EnglishLesson = "key Alt+L Down Enter\n";
// Enough pages onward to reach the first exercise of either course.
const std::string ToFirstExercise = "key Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter\n";
const std::string Select = "key Alt+F Down Enter\n";
const std::string Register = "key Alt+F Enter\nkey Esc\ntype cd\nkey Enter\n";

// The error report is a single line naming the file.
void ExpectOneErrorLine(const testsupport::TempDir& dir, const std::string& file, const std::string& what) {
  const std::string err = dir.Read("replay.err");
  EXPECT_NE(err.find(file), std::string::npos) << what << ": " << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << what << ": " << err;
}

TEST(FileErrorsTest, ALessonFileMissingWhenItIsNeededStopsWithNotFound) {
  struct Case {
    const char* file;
    std::string keys;
  } cases[] = {
      {"Intro.thi", Registered + ThaiLesson},
      {"Intro.ENG", Registered + EnglishLesson},
      {"Exc.thi", Registered + ThaiLesson + ToFirstExercise},
      {"Exc.ENG", Registered + EnglishLesson + ToFirstExercise},
  };
  for (const Case& c : cases) {
    testsupport::TempDir dir;
    ASSERT_EQ(std::remove(c.file), 0) << c.file;
    const std::string settings = dir.Read("KLtt.ini");
    EXPECT_EQ(testsupport::RunReplay(c.keys), 2) << c.file << "\n" << dir.Read("replay.err");
    ExpectOneErrorLine(dir, c.file, c.file);
    EXPECT_EQ(dir.Read("KLtt.ini"), settings) << "settings are not written after a stop: " << c.file;
    // The student was registered before the stop and stays registered.
    EXPECT_NE(dir.Read("Student.dtb").find("\002ab"), std::string::npos) << c.file;
  }
}

TEST(FileErrorsTest, TheTipFileMissingAtTheTipCommandStopsWithNotFound) {
  testsupport::TempDir dir;
  EXPECT_EXIT(
      {
        testsupport::StartHeadless("key Space\n");
        std::remove("TIP.DAT");
        ShowTipOfTheDay();
        std::exit(0);
      },
      ::testing::ExitedWithCode(2), "TIP\\.DAT");
}

TEST(FileErrorsTest, AnOddTipFileIsShownWithoutCrashOrHang) {
  std::string long_tip = "[TIP]\r\n";
  for (int i = 0; i < 2000; ++i) long_tip += "line " + std::to_string(i) + "\r\n";
  std::string every_byte;
  for (int i = 0; i < 256; ++i) every_byte.push_back(static_cast<char>(i));
  struct Case {
    const char* what;
    std::string tips;
    uint8_t tip_number;  // the last tip shown, as KLtt.ini holds it
  } cases[] = {
      {"empty", "", 0},
      {"no marker", "just text\r\nand more\r\n", 0},
      {"fewer tips than wanted", "[TIP]\r\none\r\n[TIP]\r\ntwo\r\n[TIP]\r\n", 10},
      {"markers only", "[TIP]\r\n[TIP]\r\n[TIP]\r\n", 1},
      {"misspelt markers", "[tip]\r\n [TIP]\r\n[TIP] \r\n[TIP\r\n", 0},
      {"cut inside a tip, no line end", "[TIP]\r\n\0034Half a t", 0},
      {"cut inside a colour code", "[TIP]\r\nred \x03", 0},
      {"one tip of 2000 lines", long_tip, 0},
      {"a 100000-byte line", "[TIP]\r\n" + std::string(100000, 'x'), 0},
      {"every byte value", "[TIP]\r\n" + every_byte + "\r\n" + every_byte + every_byte, 0},
      {"NUL bytes and bare CR", std::string("[TIP]\r\nab\0cd\rrest\r\n\0\0\0", 20), 0},
      {"tip number past the last", "[TIP]\r\none\r\n[TIP]\r\n", 200},
  };
  for (const Case& c : cases) {
    testsupport::TempDir dir;
    dir.Write("TIP.DAT", c.tips);
    std::string settings = dir.Read("KLtt.ini");
    ASSERT_EQ(settings.size(), 5u);
    settings[4] = static_cast<char>(c.tip_number);
    dir.Write("KLtt.ini", settings);
    // The tip at start-up, then three times from the Other menu.
    const std::string keys = Started + "key Alt+T Down Enter Space Enter Space Enter Space Esc\n";
    EXPECT_EQ(testsupport::RunReplay(keys), 0) << c.what << "\n" << dir.Read("replay.err");
    EXPECT_EQ(dir.Read("KLtt.ini").size(), 5u) << c.what;
  }
}

// Runs the tutor in `folder` (below the current one) with the replay's
// output files kept outside it. As root, where folder permissions are not
// enforced, the tutor runs as the unprivileged user "nobody" instead, so a
// read-only folder really refuses it.
int RunReplayIn(const std::string& folder, const std::string& script) {
  std::FILE* f = std::fopen("replay.script", "wb");
  if (f == nullptr) return -1;
  std::fwrite(script.data(), 1, script.size(), f);
  std::fclose(f);
  const std::string as_user = ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  const std::string command =
      "cd '" + folder + "' && " + as_user + "'" + KLTT_REPLAY + "' ../replay.script > ../replay.out 2> ../replay.err";
  const int status = std::system(command.c_str());
  if (status == -1 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::set<std::string> FileNames(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

TEST(FileErrorsTest, AReadOnlyFolderAtTheEndStopsWithAccessDenied) {
  if (::geteuid() == 0 && std::system("setpriv --version > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "running as root without setpriv: a read-only folder would not refuse";
  testsupport::TempDir dir;
  const fs::path folder = fs::path(dir.path()) / "ro";
  fs::create_directory(folder);
  for (const auto& entry : fs::directory_iterator(dir.path()))
    if (entry.is_regular_file()) fs::copy_file(entry.path(), folder / entry.path().filename());
  // The files themselves may be written; only the folder refuses.
  for (const auto& entry : fs::directory_iterator(folder)) ::chmod(entry.path().c_str(), 0666);
  ::chmod(folder.c_str(), 0555);
  const std::string settings = dir.Read("ro/KLtt.ini");
  const std::set<std::string> before = FileNames(folder);

  // The tip from the menu changes the settings, which the end then writes.
  const int code = RunReplayIn("ro", Started + "key Alt+T Down Enter Space Esc\n");
  ::chmod(folder.c_str(), 0755);
  EXPECT_EQ(code, 5) << dir.Read("replay.err");
  ExpectOneErrorLine(dir, "KLtt.ini", "read-only folder");
  // The file that could not be made is named: the temporary one.
  EXPECT_NE(dir.Read("replay.err").find("on creation of a temporary file for KLtt.ini: permission denied"),
            std::string::npos)
      << dir.Read("replay.err");
  EXPECT_EQ(dir.Read("ro/KLtt.ini"), settings) << "the old settings stay whole";
  EXPECT_EQ(FileNames(folder), before) << "no temporary file is left behind";
}

// A read-only KLtt.ini is not replaced: the end of the run stops with I/O
// error 5 and says why, and the file keeps its bytes and its mode.
TEST(FileErrorsTest, AReadOnlySettingsFileStopsTheEndAndIsKept) {
  testsupport::TempDir dir;
  const std::string settings = dir.Read("KLtt.ini");
  ASSERT_EQ(::chmod("KLtt.ini", 0444), 0);
  EXPECT_EQ(testsupport::RunReplay(Started + "key Alt+T Down Enter Space Esc\n"), 5) << dir.Read("replay.err");
  ExpectOneErrorLine(dir, "KLtt.ini", "read-only KLtt.ini");
  EXPECT_NE(dir.Read("replay.err").find("on write of KLtt.ini: the file is read-only"), std::string::npos)
      << dir.Read("replay.err");
  EXPECT_EQ(dir.Read("KLtt.ini"), settings);
  struct stat st = {};
  ASSERT_EQ(::stat("KLtt.ini", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u);
  ::chmod("KLtt.ini", 0644);
}

// A full disk, made with a small tmpfs in a mount namespace of our own: the
// compaction after a deletion cannot write its files and stops with I/O
// error 101 naming the write and the cause; the old files stay, and the
// deleted student is not offered afterwards.
TEST(FileErrorsTest, AFullDiskStopsTheCompactionAndTheDeletedStudentStaysHidden) {
  if (std::system("unshare -rm true > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "no mount namespace here: a full disk cannot be made";
  testsupport::TempDir dir(false);
  CreateStudentFiles();
  for (const char* name : {"anna", "boon", "chai"}) {
    StudentBuffer = BlankStudentRecord();
    ASSERT_EQ(AddStudent(name), StudentDone);
  }
  const std::string& here = dir.path();
  const std::string script =
      "set -e; mkdir -p disk; mount -t tmpfs -o size=512k tmpfs disk; cp Student.idx Student.dtb disk/; cd disk; "
      "dd if=/dev/zero of=filler bs=4096 > /dev/null 2>&1 || true; "
      "'" +
      std::string(KLTT_STUDENT_DRIVER) +
      "' delete boon > ../delete.out 2> ../delete.err; "
      "set +e; '" +
      std::string(KLTT_STUDENT_DRIVER) +
      "' compact > ../compact.out 2> ../compact.err; "
      "echo $? > ../compact.code; set -e; "
      "'" +
      std::string(KLTT_STUDENTS_TOOL) + "' . > ../list.out 2> ../list.err; ls -a > ../files.out";
  dir.Write("full-disk.sh", script);
  const std::string command = "cd '" + here + "' && unshare -rm sh full-disk.sh";
  ASSERT_EQ(std::system(command.c_str()), 0) << dir.Read("delete.err") << dir.Read("list.err");
  EXPECT_EQ(dir.Read("compact.code"), "101\n");
  EXPECT_NE(dir.Read("compact.err").find("I/O error 101 (disk write error) on write of Student."), std::string::npos)
      << dir.Read("compact.err");
  EXPECT_NE(dir.Read("compact.err").find("no space left on the disk"), std::string::npos) << dir.Read("compact.err");
  const std::string list = dir.Read("list.out");
  EXPECT_NE(list.find("anna"), std::string::npos) << list;
  EXPECT_NE(list.find("chai"), std::string::npos) << list;
  EXPECT_EQ(list.find("boon"), std::string::npos) << list;
  EXPECT_NE(list.find("2 students"), std::string::npos) << list;
  // Nothing half written is left: no temporary file, no Student.bak cut short.
  EXPECT_EQ(dir.Read("files.out"), ".\n..\nStudent.dtb\nStudent.idx\nfiller\n");
}

// Record n of Student.dtb as bytes in the file `dtb`.
void PutDataInt16(std::string& dtb, int record, int offset, int16_t value) {
  const size_t at = static_cast<size_t>(record) * StudentRecordSize + offset;
  dtb[at] = static_cast<char>(value & 0xFF);
  dtb[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// A damaged student file is mended (a damaged index made again from the data
// file, a damaged data file's sound students kept in new files), the damaged
// file kept aside, and the tutor goes on; the one line on standard error
// names the file. Only a missing data file stops.
TEST(FileErrorsTest, DamagedStudentFilesAreMendedOrStopWithTheirIoError) {
  using Damage = std::function<void(std::string & idx, std::string & dtb)>;
  struct Case {
    const char* what;
    const char* file;  // the file the error line names
    Damage damage;
    std::string command;
    int code;
  } cases[] = {
      {"data file cut after its header", "Student.dtb",
       [](std::string&, std::string& dtb) { dtb.resize(StudentRecordSize); }, Select, 0},
      {"data file shorter than one record", "Student.dtb", [](std::string&, std::string& dtb) { dtb.resize(30); },
       Select, 0},
      {"data file empty", "Student.dtb", [](std::string&, std::string& dtb) { dtb.clear(); }, Select, 0},
      {"data header counter 0", "Student.dtb", [](std::string&, std::string& dtb) { PutDataInt16(dtb, 0, 0, 0); },
       Select, 0},
      {"data header counter negative", "Student.dtb",
       [](std::string&, std::string& dtb) { PutDataInt16(dtb, 0, 0, -7); }, Select, 0},
      {"data header counter past 401", "Student.dtb",
       [](std::string&, std::string& dtb) { PutDataInt16(dtb, 0, 0, 402); }, Select, 0},
      {"data header counter 32767", "Student.dtb",
       [](std::string&, std::string& dtb) { PutDataInt16(dtb, 0, 0, 32767); }, Select, 0},
      {"name length byte past 20", "Student.dtb",
       [](std::string&, std::string& dtb) { dtb[StudentRecordSize + 2] = static_cast<char>(200); }, Select, 0},
      {"data file missing", "Student.dtb", [](std::string&, std::string&) { std::remove("Student.dtb"); }, Select, 2},
      {"index cut short", "Student.idx", [](std::string& idx, std::string&) { idx.resize(1000); }, Register, 0},
      {"index slots past record 400", "Student.idx",
       [](std::string& idx, std::string&) {
         for (int b = 1; b <= 100; ++b) {
           const size_t at = static_cast<size_t>(b) * IndexBucketSize + 21;
           idx[at] = static_cast<char>(0xE7);  // 999
           idx[at + 1] = 0x03;
         }
       },
       Register, 0},
      {"index missing", "Student.idx", [](std::string&, std::string&) { std::remove("Student.idx"); }, Register, 0},
  };
  for (const Case& c : cases) {
    testsupport::TempDir dir;
    // Three students, made by the tutor's own file code.
    CreateStudentFiles();
    for (const char* name : {"anna", "boon", "chai"}) {
      StudentBuffer = BlankStudentRecord();
      ASSERT_EQ(AddStudent(name), StudentDone);
    }
    std::string idx = dir.Read("Student.idx");
    std::string dtb = dir.Read("Student.dtb");
    c.damage(idx, dtb);
    if (dir.Exists("Student.idx")) dir.Write("Student.idx", idx);
    if (dir.Exists("Student.dtb")) dir.Write("Student.dtb", dtb);
    const std::string settings = dir.Read("KLtt.ini");

    EXPECT_EQ(testsupport::RunReplay(Started + c.command), c.code) << c.what << "\n" << dir.Read("replay.err");
    ExpectOneErrorLine(dir, c.file, c.what);
    if (c.code != 0) {
      EXPECT_EQ(dir.Read("KLtt.ini"), settings) << c.what;
    }
    // Nothing is removed: the damaged file is kept aside as it was.
    const bool damaged = c.code == 0 && std::string(c.what).find("missing") == std::string::npos;
    bool kept_aside = false;
    for (const auto& entry : std::filesystem::directory_iterator("."))
      kept_aside = kept_aside || entry.path().filename().string().rfind(std::string(c.file) + ".damaged-", 0) == 0;
    EXPECT_EQ(kept_aside, damaged) << c.what;
  }
}

// Puts something that is not a regular file under `name`: a FIFO, a folder,
// a socket, or a device (false when this system will not make one).
bool PlantNonFile(const std::string& kind, const std::string& name) {
  std::remove(name.c_str());
  if (kind == "fifo") return ::mkfifo(name.c_str(), 0666) == 0;
  if (kind == "folder") return ::mkdir(name.c_str(), 0777) == 0;
  if (kind == "device") return ::mknod(name.c_str(), S_IFCHR | 0666, ::makedev(1, 5)) == 0;  // like /dev/zero
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", name.c_str());
  const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  if (fd >= 0) ::close(fd);
  return bound;
}

// The tutor with a limit: a hang fails the test instead of stopping it.
int RunReplayWithin(const std::string& script, int seconds) {
  std::FILE* f = std::fopen("replay.script", "wb");
  if (f == nullptr) return -1;
  std::fwrite(script.data(), 1, script.size(), f);
  std::fclose(f);
  const std::string command =
      "timeout -s KILL " + std::to_string(seconds) + " '" + KLTT_REPLAY + "' replay.script > replay.out 2> replay.err";
  const int status = std::system(command.c_str());
  if (status == -1 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// A FIFO, a folder, a socket or a device in place of any file the tutor reads
// or writes stops it with a message naming the file; it never hangs, and
// the thing is left as it was.
TEST(FileErrorsTest, OnlyRegularFilesAreReadOrWrittenAndNothingHangs) {
  const struct {
    const char* file;
    std::string keys;
  } files[] = {
      {"Student.dtb", Registered},
      {"Student.idx", Registered},
      {"KLtt.ini", Started},
      {"TIP.DAT", Started},
      {"Intro.thi", Registered + ThaiLesson},
      {"Exc.ENG", Registered + EnglishLesson + ToFirstExercise},
      {"Font1.Big", Started},
  };
  int cases = 0;
  for (const auto& file : files) {
    for (const char* kind : {"fifo", "folder", "socket", "device"}) {
      SCOPED_TRACE(std::string(kind) + " as " + file.file);
      testsupport::TempDir dir;
      if (!PlantNonFile(kind, file.file)) continue;
      ++cases;
      const int code = RunReplayWithin(file.keys, 20);
      ASSERT_NE(code, -1) << "the tutor hung";
      EXPECT_EQ(code, 5) << dir.Read("replay.err");
      const std::string err = dir.Read("replay.err");
      EXPECT_NE(err.find(std::string("of ") + file.file + ": it is a"), std::string::npos) << err;
      struct stat st = {};
      ASSERT_EQ(::lstat(file.file, &st), 0) << "left in place";
      EXPECT_FALSE(S_ISREG(st.st_mode));
    }
  }
  std::printf("non-regular files tried: %d\n", cases);
}

// A data file that is a link is used only when it leads to a file of the
// same name: a class folder linking its student files to the share's keeps
// working (and the share's files are the ones written), while a link to a
// file of another name or to a device is refused, naming the link, and its
// target is never written.
TEST(FileErrorsTest, LinksAreFollowedOnlyToAFileOfTheSameName) {
  {
    testsupport::TempDir dir;
    fs::create_directory("share");
    for (const char* name : {"Student.dtb", "Student.idx", "KLtt.ini"}) {
      fs::rename(name, fs::path("share") / name);
      fs::create_symlink(fs::path("share") / name, name);
    }
    EXPECT_EQ(RunReplayWithin(Registered, 20), 0) << dir.Read("replay.err");
    for (const char* name : {"Student.dtb", "Student.idx", "KLtt.ini"}) EXPECT_TRUE(fs::is_symlink(name)) << name;
    CreateStudentFiles();  // through the links
    EXPECT_TRUE(fs::is_symlink("Student.dtb"));
    EXPECT_EQ(dir.Read("share/Student.dtb").size(), 401u * 64);
  }
  const struct {
    const char* link;
    const char* target;
    std::string keys;
  } refused[] = {
      {"Student.dtb", "other.dtb", Registered}, {"Student.idx", "copy-of-index", Registered},
      {"KLtt.ini", "settings.bin", Started},    {"TIP.DAT", "/dev/zero", Started},
      {"Student.dtb", "/dev/zero", Registered},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(std::string(c.link) + " -> " + c.target);
    testsupport::TempDir dir;
    const bool device = std::string(c.target).rfind("/dev/", 0) == 0;
    if (!device) fs::rename(c.link, c.target);
    std::remove(c.link);
    fs::create_symlink(c.target, c.link);
    const std::string before = device ? "" : dir.Read(c.target);
    const int code = RunReplayWithin(c.keys, 20);
    ASSERT_NE(code, -1) << "the tutor hung";
    EXPECT_EQ(code, 5) << dir.Read("replay.err");
    const std::string err = dir.Read("replay.err");
    EXPECT_NE(err.find(std::string(c.link) + " (a symbolic link to "), std::string::npos) << err;
    EXPECT_NE(err.find("a file of another name"), std::string::npos) << err;
    if (!device) {
      EXPECT_EQ(dir.Read(c.target), before) << "the target is not written";
    }
    EXPECT_TRUE(fs::is_symlink(c.link));
  }
}

}  // namespace
