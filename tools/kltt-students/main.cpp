// kltt-students: the students of a data folder as a table or as CSV, and
// empty student files for a new data folder.
//
//   kltt-students [--all] [DIR]          table of the students in DIR (default .)
//   kltt-students --csv [--all] [DIR]    the same as CSV
//   kltt-students --create [--force] DIR empty Student.idx and Student.dtb in DIR
//   kltt-students DIR --check            is the class folder sound? file by file
//   kltt-students DIR --repair           mend it as the tutor would, and say how
//   kltt-students DIR --history [--csv] [--student NAME] [--since YYYY-MM-DD]
//                                        the typed lines of Student.his
//   kltt-students DIR --report FILE.html [--open] [--today YYYY-MM-DD]
//                                        the class report (opened in a browser)
//   kltt-students --help                 this usage
//
// The lists show the active students; --all shows every record written,
// deleted ones too. --create refuses a folder that already holds student
// files unless --force is given.
//
// The files are read by the tutor's own student file code, so a damaged file
// stops with the tutor's I/O error number as the exit code.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "screen/thai_chars.h"
#include "screen/tis620.h"
#include "students/student_files.h"
#include "tools/kltt-students/history_commands.h"

namespace {

constexpr const char* UsageText =
    "usage: kltt-students [--all] [DIR]           the students of DIR (default .)\n"
    "       kltt-students --csv [--all] [DIR]     the same as CSV\n"
    "       kltt-students --create [--force] DIR  empty student files in DIR\n"
    "       kltt-students --check [DIR]           is the class folder sound?\n"
    "       kltt-students --repair [DIR]          mend it as the tutor would\n"
    "       kltt-students DIR --history [--csv] [--student NAME] [--since YYYY-MM-DD]\n"
    "                                             the typed lines, every row a line\n"
    "       kltt-students DIR --report FILE.html [--open] [--today YYYY-MM-DD]\n"
    "                                             the class report as one web page\n"
    "       kltt-students --help\n"
    "--all lists deleted records too; --create refuses a folder that already\n"
    "holds Student.idx or Student.dtb unless --force is given.\n"
    "--check says file by file what it finds and exits with 0 when the folder\n"
    "is sound, 10 when the tutor mends it without losing anyone (the index made\n"
    "again, a counter raised), 11 when Student.dtb is damaged (a mend keeps\n"
    "only the students that can still be read), 12 when Student.dtb is missing.\n"
    "--repair does what the tutor would do and says what it did; a damaged\n"
    "file is kept aside as NAME.damaged-YYYYMMDD-HHMMSS, never removed.\n";

int Usage() {
  std::fputs(UsageText, stderr);
  return 1;
}

bool EnterFolder(const std::string& dir, bool create) {
  std::error_code ec;
  const std::filesystem::path path(std::u8string(dir.begin(), dir.end()));
  if (create) std::filesystem::create_directories(path, ec);
  std::filesystem::current_path(path, ec);
  if (ec) {
    std::fprintf(stderr, "kltt-students: %s: %s\n", dir.c_str(), ec.message().c_str());
    return false;
  }
  return true;
}

// Columns a TIS-620 text takes on a terminal: Thai vowels and marks written
// above or below a letter take none. The tutor's private character 0xDB is
// U+0E3B there, which a terminal draws in a column of its own.
int ScreenWidth(const std::string& tis) {
  int width = 0;
  for (const char c : tis) {
    const auto b = static_cast<uint8_t>(c);
    const bool mark = IsStackedMark(b) && b != MaiHanAkatMaiTho;
    if (!mark) ++width;
  }
  return width;
}

std::string Padded(const std::string& tis, int width) {
  std::string text = Utf8FromTis(tis);
  for (int w = ScreenWidth(tis); w < width; ++w) text += ' ';
  return text;
}

const char* StatusText(int16_t status) {
  switch (status) {
    case StatusBlank:
      return "blank";
    case StatusActive:
      return "active";
    case StatusDeleted:
      return "deleted";
    default:
      return "?";
  }
}

void PrintStudents(bool csv, bool all) {
  std::vector<int16_t> records;
  if (all) {
    ReadStudentRecord(0);
    for (int16_t n = 1; n < StudentBuffer.Status; ++n) records.push_back(n);
  } else {
    ListActiveStudents(records);
  }
  if (csv) {
    std::printf(
        "record,status,name,date,time,thai_page,thai_lesson,thai_speed,"
        "english_page,english_lesson,english_speed\n");
  } else {
    std::printf("%-4s %-7s %-20s %-11s %-8s %5s %5s %8s %5s %5s %8s\n", "Rec", "Status", "Name", "Date", "Time", "ThPg",
                "ThLs", "ThSpeed", "EnPg", "EnLs", "EnSpeed");
  }
  for (const int16_t n : records) {
    ReadStudentRecord(n);
    const StudentRecord& r = StudentBuffer;
    if (csv) {
      std::printf("%d,%s,%s,%s,%s,%d,%d,%.12g,%d,%d,%.12g\n", n, StatusText(r.Status),
                  CsvField(Utf8FromTis(r.Name)).c_str(), CsvField(r.Date).c_str(), CsvField(r.Time).c_str(), r.ThiPage,
                  r.ThiLesso, r.ThiSpeed, r.EngPage, r.EngLesso, r.EngSpeed);
    } else {
      std::printf("%-4d %-7s %s %-11s %-8s %5d %5d %8.2f %5d %5d %8.2f\n", n, StatusText(r.Status),
                  Padded(r.Name, 20).c_str(), r.Date.c_str(), r.Time.c_str(), r.ThiPage, r.ThiLesso, r.ThiSpeed,
                  r.EngPage, r.EngLesso, r.EngSpeed);
    }
  }
  const size_t count = records.size();
  if (!csv) std::printf("%zu %s%s\n", count, all ? "student record" : "student", count == 1 ? "" : "s");
}

// Exit codes of --check.
constexpr int FolderSound = 0;
constexpr int FolderMendable = 10;
constexpr int FolderDamaged = 11;
constexpr int FolderWithoutData = 12;

int CheckFolder() {
  const StudentFilesCheck check = CheckStudentFiles();
  if (check.data_missing) {
    std::printf("Student.dtb: missing; the students of a class are in it: restore it from a backup\n");
    std::printf("Student.idx: %s\n", check.index_missing ? "missing" : "not checked without Student.dtb");
    return FolderWithoutData;
  }
  if (!check.data_damage.empty()) {
    std::printf("Student.dtb: damaged (%s); %d students can still be read: --repair keeps them\n",
                check.data_damage.c_str(), check.students);
  } else if (check.counter_behind) {
    std::printf(
        "Student.dtb: its counter is behind the students Student.idx leads to; --repair raises it (%d "
        "students)\n",
        check.students);
  } else {
    std::printf("Student.dtb: sound, %d student%s\n", check.students, check.students == 1 ? "" : "s");
  }
  if (check.index_missing) {
    std::printf("Student.idx: missing; --repair makes it again from Student.dtb\n");
  } else if (!check.index_damage.empty()) {
    std::printf("Student.idx: damaged (%s); --repair makes it again from Student.dtb\n", check.index_damage.c_str());
  } else if (check.index_behind) {
    std::printf("Student.idx: does not match Student.dtb; --repair makes it again from it\n");
  } else {
    std::printf("Student.idx: sound\n");
  }
  if (!check.data_damage.empty()) return FolderDamaged;
  const bool mendable =
      check.counter_behind || check.index_missing || !check.index_damage.empty() || check.index_behind;
  return mendable ? FolderMendable : FolderSound;
}

int RepairFolder() {
  if (!std::filesystem::exists("Student.dtb")) {
    std::printf("Student.dtb is missing; nothing can be mended without it: restore it from a backup\n");
    return FolderWithoutData;
  }
  const std::vector<std::string> done = RepairStudentFiles();
  for (const std::string& line : done) std::printf("%s\n", line.c_str());
  if (done.empty()) std::printf("the student files are sound; nothing was changed\n");
  // What is left to mend (a read-only file) is said by the exit code.
  const StudentFilesCheck after = CheckStudentFiles();
  if (!after.data_damage.empty()) return FolderDamaged;
  if (after.counter_behind || after.index_missing || !after.index_damage.empty() || after.index_behind)
    return FolderMendable;
  return 0;
}

// What the command line asks for.
struct Options {
  std::string dir = ".";
  bool have_dir = false;
  bool csv = false;
  bool create = false;
  bool force = false;
  bool all = false;
  bool check = false;
  bool repair = false;
  HistoryCommand history;
};

enum class Parsed : uint8_t { Run, Help, Wrong };

// The arguments in UTF-8 on every system, so that a folder named in Thai
// works.
Parsed ParseArguments(const std::vector<std::string>& arguments, Options& options) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& arg = arguments[i];
    if (arg == "--help" || arg == "-h") return Parsed::Help;
    if (arg == "--csv") {
      options.csv = true;
    } else if (arg == "--create") {
      options.create = true;
    } else if (arg == "--force") {
      options.force = true;
    } else if (arg == "--all") {
      options.all = true;
    } else if (arg == "--check" || arg == "--repair") {
      (arg == "--check" ? options.check : options.repair) = true;
    } else if (TakeHistoryOption(arguments, i, options.history)) {
    } else if (!arg.empty() && arg[0] != '-' && !options.have_dir) {
      options.dir = arg;
      options.have_dir = true;
    } else {
      return Parsed::Wrong;
    }
  }
  return Parsed::Run;
}

// --history and --report, with nothing of the other commands beside them.
int RunHistory(Options& options) {
  const std::string wrong = CheckHistoryCommand(options.history);
  if (!wrong.empty()) std::fprintf(stderr, "kltt-students: %s\n", wrong.c_str());
  if (!wrong.empty() || options.create || options.all || options.check || options.repair ||
      (options.csv && !options.history.history))
    return Usage();
  options.history.csv = options.csv;
  return EnterFolder(options.dir, false) ? RunHistoryCommand(options.history) : 1;
}

int CreateFolder(const Options& options) {
  std::error_code ec;
  const bool has_files = std::filesystem::exists("Student.idx", ec) || std::filesystem::exists("Student.dtb", ec);
  if (has_files && !options.force) {
    std::fprintf(stderr, "kltt-students: %s already holds student files; they are kept (--force makes them empty)\n",
                 options.dir.c_str());
    return 1;
  }
  CreateStudentFiles();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  const Parsed parsed = ParseArguments(plat::ProgramArguments(argc, argv), o);
  if (parsed == Parsed::Help) {
    std::fputs(UsageText, stdout);
    return 0;
  }
  if (parsed == Parsed::Wrong) return Usage();
  // With no folder named, the class the tutor itself opens: on Windows the
  // installation's class folder (a Start-menu entry names none).
  if (!o.have_dir) {
    if (std::string chosen = plat::ChooseClassFolder(""); !chosen.empty()) o.dir = std::move(chosen);
  }
  if ((o.create && (o.csv || o.all || !o.have_dir)) || (o.force && !o.create)) return Usage();
  if ((o.check || o.repair) && (o.create || o.csv || o.all || (o.check && o.repair))) return Usage();
  if (WantsHistoryCommand(o.history) || !CheckHistoryCommand(o.history).empty()) return RunHistory(o);
  if (!EnterFolder(o.dir, o.create)) return 1;
  if (o.check) return CheckFolder();
  if (o.repair) return RepairFolder();
  if (o.create) return CreateFolder(o);
  PrintStudents(o.csv, o.all);
  return 0;
}
