// kltt-students: the students of a data folder as a table or as CSV, and
// empty student files for a new data folder.
//
//   kltt-students [--all] [DIR]          table of the students in DIR (default .)
//   kltt-students --csv [--all] [DIR]    the same as CSV
//   kltt-students --create [--force] DIR empty Student.idx and Student.dtb in DIR
//   kltt-students --help                 this usage
//
// The lists show the active students; --all shows every record written,
// deleted ones too. --create refuses a folder that already holds student
// files unless --force is given.
//
// The files are read by the tutor's own student file code, so a damaged file
// stops with the tutor's I/O error number as the exit code.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/platform.h"
#include "screen/thai_chars.h"
#include "screen/tis620.h"
#include "students/student_files.h"

namespace {

constexpr const char* UsageText =
    "usage: kltt-students [--all] [DIR]           the students of DIR (default .)\n"
    "       kltt-students --csv [--all] [DIR]     the same as CSV\n"
    "       kltt-students --create [--force] DIR  empty student files in DIR\n"
    "       kltt-students --help\n"
    "--all lists deleted records too; --create refuses a folder that already\n"
    "holds Student.idx or Student.dtb unless --force is given.\n";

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
    case 0:
      return "blank";
    case 1:
      return "active";
    case 2:
      return "deleted";
    default:
      return "?";
  }
}

// A CSV field in double quotes, inner quotes doubled.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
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
                  Quoted(Utf8FromTis(r.Name)).c_str(), Quoted(r.Date).c_str(), Quoted(r.Time).c_str(), r.ThiPage,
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

}  // namespace

int main(int argc, char** argv) {
  std::string dir = ".";
  bool have_dir = false;
  bool csv = false;
  bool create = false;
  bool force = false;
  bool all = false;
  // In UTF-8 on every system, so that a folder named in Thai works.
  for (const std::string& arg : plat::ProgramArguments(argc, argv)) {
    if (arg == "--help" || arg == "-h") {
      std::fputs(UsageText, stdout);
      return 0;
    }
    if (arg == "--csv") {
      csv = true;
    } else if (arg == "--create") {
      create = true;
    } else if (arg == "--force") {
      force = true;
    } else if (arg == "--all") {
      all = true;
    } else if (!arg.empty() && arg[0] != '-' && !have_dir) {
      dir = arg;
      have_dir = true;
    } else {
      return Usage();
    }
  }
  if ((create && (csv || all || !have_dir)) || (force && !create)) return Usage();
  if (!EnterFolder(dir, create)) return 1;
  if (create) {
    std::error_code ec;
    const bool has_files = std::filesystem::exists("Student.idx", ec) || std::filesystem::exists("Student.dtb", ec);
    if (has_files && !force) {
      std::fprintf(stderr, "kltt-students: %s already holds student files; they are kept (--force makes them empty)\n",
                   dir.c_str());
      return 1;
    }
    CreateStudentFiles();
    return 0;
  }
  PrintStudents(csv, all);
  return 0;
}
