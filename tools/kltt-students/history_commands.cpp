// kltt-students --history and --report: the rows of Student.his as a table
// or CSV (the names in UTF-8), and the class report.
#include "tools/kltt-students/history_commands.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <windows.h>

// After windows.h, which it needs.
#include <shellapi.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>  // environ, which glibc declares there
#endif

#include "classreport/class_report.h"
#include "history/history.h"
#include "platform/platform.h"
#include "screen/tis620.h"
#include "students/student_files.h"

namespace {

// YYYY-MM-DD, a real day.
bool ReadDay(const std::string& text, ReportDay& day) {
  int y = 0;
  int m = 0;
  int d = 0;
  char tail = 0;
  // The trailing %c has to find nothing: three conversions mean the text ended after the day,
  // while 2024-05-1x gives four and is refused. The length test turns away short forms such as
  // 2024-5-1.
  if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3) return false;
  if (y < 1900 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31) return false;
  // Written after the checks have passed, so a false return leaves the caller's day as it was;
  // WriteReport keeps the clock's day that way.
  day = {static_cast<uint16_t>(y), static_cast<uint8_t>(m), static_cast<uint8_t>(d)};
  return true;
}

ReportDay Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local = {};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 become 2024 and 1.
  return {static_cast<uint16_t>(local.tm_year + 1900), static_cast<uint8_t>(local.tm_mon + 1),
          static_cast<uint8_t>(local.tm_mday)};
}

std::string Two(int v) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", v);
  return text;
}

// Two-digit months and days make these texts sort like the dates they stand for, which
// PrintHistory needs for --since: 2024-09-30 comes before 2024-10-01, where 2024-9-30 would not.
std::string RowDay(const HistoryRow& row) {
  return std::to_string(row.year) + "-" + Two(row.month) + "-" + Two(row.day);
}
std::string RowTime(const HistoryRow& row) { return Two(row.hour) + ":" + Two(row.minute) + ":" + Two(row.second); }

// The active students and whose rows are whose.
struct Class {
  // An owner's number from OwnerOfRow is used as an index here, so names and owners have to grow
  // together and in the same order.
  std::vector<std::string> names;  // TIS-620, in record order
  HistoryOwners owners;
};

Class ReadClass() {
  Class c;
  std::vector<int16_t> records;
  ListActiveStudents(records);
  for (const int16_t r : records) {
    // Each read refills the shared StudentBuffer, so what is needed from a record has to be copied
    // out before the next turn.
    ReadStudentRecord(r);
    // Skip before touching either list; adding to one alone would shift the later owners onto the
    // wrong names.
    if (StudentBuffer.Status != 1) continue;
    AddHistoryOwner(c.owners, StudentBuffer.Date, StudentBuffer.Time, StudentBuffer.Name);
    c.names.push_back(StudentBuffer.Name);
  }
  return c;
}

// Columns a UTF-8 text takes in a terminal: Thai marks above or below take
// none.
int Columns(const std::string& utf8) {
  int width = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto b = static_cast<uint8_t>(utf8[i]);
    // Continuation bytes (10xxxxxx) take no column, so a character is counted once, at its lead
    // byte. This also passes over the last two bytes of a mark skipped below.
    if ((b & 0xC0) == 0x80) continue;
    // E0 B8 leads U+0E00 to U+0E3F; the marks there are U+0E31 and U+0E34 to U+0E3A. The length
    // test keeps a cut-off sequence at the end from being read past.
    if (b == 0xE0 && i + 2 < utf8.size() && static_cast<uint8_t>(utf8[i + 1]) == 0xB8) {
      const auto c = static_cast<uint8_t>(utf8[i + 2]);
      if (c == 0xB1 || (c >= 0xB4 && c <= 0xBA)) continue;
    }
    // E0 B9 leads U+0E40 to U+0E7F, with the marks at U+0E47 to U+0E4E. So ที่, three characters
    // in nine bytes, comes to one column.
    if (b == 0xE0 && i + 2 < utf8.size() && static_cast<uint8_t>(utf8[i + 1]) == 0xB9) {
      const auto c = static_cast<uint8_t>(utf8[i + 2]);
      if (c >= 0x87 && c <= 0x8E) continue;
    }
    ++width;
  }
  return width;
}

// Stands in for printf's %-20s, which counts bytes and would pad Thai names too little. A text
// already wider than the column is returned whole, not cut.
std::string PadTo(const std::string& utf8, int width) {
  std::string out = utf8;
  for (int w = Columns(utf8); w < width; ++w) out += ' ';
  return out;
}

bool KnownStudent(const Class& c, const std::string& wanted) {
  for (const std::string& name : c.names)
    if (name == wanted) return true;
  return false;
}

// The names and widths here have to stay in step with the two formats in PrintRow: fifteen fields
// in the CSV, thirteen columns in the table.
void PrintHeading(bool csv) {
  if (csv) {
    std::printf(
        "date,time,name,course,page,lesson,exercise,line,keystrokes,errors,seconds,speed,passed,misses,record\n");
  } else {
    std::printf("%-10s %-8s %s %-2s %4s %3s %7s %4s %3s %4s %4s %-4s %s\n", "Date", "Time", PadTo("Name", 20).c_str(),
                "Co", "Page", "Ls", "Ex:Line", "Keys", "Err", "Sec", "WPM", "Pass", "Misses");
  }
}

// One row of the table or the CSV, `name` in TIS-620.
void PrintRow(const HistoryRow& row, const std::string& name, const std::string& day, bool csv) {
  const std::string utf8_name = Utf8FromTis(name);
  const std::string misses = MissesText(row.misses);
  if (csv) {
    std::printf("%s,%s,%s,%s,%d,%d,%d,%d,%d,%d,%d,%.0f,%d,%s,%d\n", day.c_str(), RowTime(row).c_str(),
                CsvField(utf8_name).c_str(), row.course == 'E' ? "English" : "Thai", row.page, row.lesson, row.exercise,
                row.line, row.keystrokes, row.errors, row.seconds, row.speed, row.passed ? 1 : 0,
                CsvField(misses).c_str(), row.record);
  } else {
    const std::string where = std::to_string(row.exercise) + ":" + std::to_string(row.line);
    std::printf("%-10s %-8s %s %-2s %4d %3d %7s %4d %3d %4d %4.0f %-4s %s\n", day.c_str(), RowTime(row).c_str(),
                PadTo(utf8_name, 20).c_str(), row.course == 'E' ? "EN" : "TH", row.page, row.lesson, where.c_str(),
                row.keystrokes, row.errors, row.seconds, row.speed, row.passed ? "yes" : "no", misses.c_str());
  }
}

void PrintSummary(std::FILE* summary, uint64_t shown, uint64_t elsewhere, const HistoryReader& reader) {
  std::fprintf(summary, "%llu row%s", static_cast<unsigned long long>(shown), shown == 1 ? "" : "s");
  if (elsewhere > 0)
    std::fprintf(summary, "; %llu of deleted students not shown", static_cast<unsigned long long>(elsewhere));
  if (reader.lines_skipped > 0)
    std::fprintf(summary, "; %llu unreadable line%s skipped (%llu bytes)",
                 static_cast<unsigned long long>(reader.lines_skipped), reader.lines_skipped == 1 ? "" : "s",
                 static_cast<unsigned long long>(reader.bytes_skipped));
  std::fprintf(summary, "\n");
}

int PrintHistory(const HistoryCommand& command) {
  const Class c = ReadClass();
  // Student names are held in TIS-620, so the UTF-8 argument is converted once and then compared
  // byte for byte.
  const std::string wanted = Tis(command.student);
  if (!command.student.empty() && !KnownStudent(c, wanted)) {
    std::fprintf(stderr, "kltt-students: no student named %s\n", command.student.c_str());
    return 1;
  }
  // Printed after the name check, so an unknown student leaves standard output empty.
  PrintHeading(command.csv);
  HistoryReader reader;
  HistoryRow row;
  uint64_t shown = 0;
  uint64_t elsewhere = 0;
  while (NextHistoryRow(reader, row)) {
    const int owner = OwnerOfRow(c.owners, row);
    // Counted ahead of both filters, so the summary's number of deleted students' rows covers the
    // whole history even with --student or --since.
    if (owner < 0) {
      ++elsewhere;
      continue;
    }
    const std::string& name = c.names[static_cast<size_t>(owner)];
    if (!wanted.empty() && name != wanted) continue;
    const std::string day = RowDay(row);
    // A comparison of texts, not dates; a row from the --since day itself is kept.
    if (!command.since.empty() && day < command.since) continue;
    ++shown;
    PrintRow(row, name, day, command.csv);
  }
  // Has to follow the loop, since the reader's skip counts grow as it reads. With --csv the
  // summary goes to standard error, so that redirected output holds nothing but CSV.
  PrintSummary(command.csv ? stderr : stdout, shown, elsewhere, reader);
  return 0;
}

// The report in the default browser, the path handed over as one argument
// (never through a shell).
bool OpenInBrowser(const std::string& path) {
#ifdef _WIN32
  const auto result =
      reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecute reports success as a value above 32; lower ones are error codes.
  return result > 32;
#else
  const char* argv[] = {"xdg-open", path.c_str(), nullptr};
  pid_t pid = 0;
  // posix_spawnp looks xdg-open up in PATH and returns an error number, not -1, when it fails.
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return false;
  int status = 0;
  // Waiting reaps the child and gives its exit status, which means something only after a normal
  // exit, hence WIFEXITED first.
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
#endif
}

int WriteReport(const HistoryCommand& command) {
  ReportDay today = Today();
  // The result can be ignored because CheckHistoryCommand has already refused a --today that does
  // not parse.
  if (!command.today.empty()) ReadDay(command.today, today);
  ClassReportCounts counts;
  const std::string html = MakeClassReport(today, counts);
  plat::WriteFileReplacing(command.report, reinterpret_cast<const uint8_t*>(html.data()), html.size());
  std::fprintf(stderr, "kltt-students: %s: %d student%s, %llu typed line%s", command.report.c_str(), counts.pupils,
               counts.pupils == 1 ? "" : "s", static_cast<unsigned long long>(counts.rows),
               counts.rows == 1 ? "" : "s");
  if (counts.lines_skipped > 0)
    std::fprintf(stderr, "; %llu unreadable line%s of %s skipped (%llu bytes)",
                 static_cast<unsigned long long>(counts.lines_skipped), counts.lines_skipped == 1 ? "" : "s",
                 HistoryFileName, static_cast<unsigned long long>(counts.bytes_skipped));
  std::fprintf(stderr, "\n");
  // The report is already written by now, so a browser that fails to open changes the exit code
  // but not the file.
  if (command.open && !OpenInBrowser(command.report)) {
    std::fprintf(stderr, "kltt-students: could not open %s in a browser\n", command.report.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

bool TakeHistoryOption(const std::vector<std::string>& arguments, size_t& i, HistoryCommand& command) {
  const std::string& arg = arguments[i];
  // Stays null for the plain switches; otherwise it points at the field that takes the next
  // argument. An option given twice keeps its last value.
  std::string* value = nullptr;
  if (arg == "--history") {
    command.history = true;
  } else if (arg == "--open") {
    command.open = true;
  } else if (arg == "--student") {
    value = &command.student;
  } else if (arg == "--since") {
    value = &command.since;
  } else if (arg == "--report") {
    value = &command.report;
  } else if (arg == "--today") {
    value = &command.today;
  } else {
    return false;
  }
  if (value != nullptr) {
    // ParseArguments then finds no other use for an argument starting with a dash, so a missing or
    // empty value ends in the usage text.
    if (i + 1 >= arguments.size()) return false;
    *value = arguments[++i];
    if (value->empty()) return false;
  }
  return true;
}

// A non-empty path is what marks --report as given, which works because TakeHistoryOption refuses
// empty values.
bool WantsHistoryCommand(const HistoryCommand& command) { return command.history || !command.report.empty(); }

std::string CheckHistoryCommand(HistoryCommand& command) {
  // Scratch for ReadDay; the options stay as text.
  ReportDay day;
  if (!command.since.empty() && !ReadDay(command.since, day)) return "--since wants a day as YYYY-MM-DD";
  if (!command.today.empty() && !ReadDay(command.today, day)) return "--today wants a day as YYYY-MM-DD";
  if (command.history && !command.report.empty()) return "--history and --report are two commands";
  if ((!command.student.empty() || !command.since.empty()) && !command.history)
    return "--student and --since go with --history";
  if ((command.open || !command.today.empty()) && command.report.empty()) return "--open and --today go with --report";
  if (!command.report.empty()) {
    std::error_code ec;
    // EnterFolder changes the working directory afterwards, and a relative path would then land in
    // the class folder instead of where the command was typed.
    const std::filesystem::path path = std::filesystem::absolute(command.report, ec);
    if (ec) return command.report + ": " + ec.message();
    command.report = path.string();
  }
  return "";
}

int RunHistoryCommand(const HistoryCommand& command) {
  // CheckHistoryCommand has refused --history together with --report, so without history it is a
  // report.
  return command.history ? PrintHistory(command) : WriteReport(command);
}

std::string CsvField(const std::string& text) {
  std::string out = "\"";
  // The mark goes inside the quotes and becomes part of the value: =1+1 is written as "'=1+1", and
  // a"b as "a""b".
  if (!text.empty() &&
      (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@' || text[0] == '\t' || text[0] == '\r'))
    out += '\'';
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}
