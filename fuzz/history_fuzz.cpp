// Student.his of any bytes: read row by row from the file and from memory
// (the two readers must agree), each row written again and read back the
// same, and the class report made over it with one pupil whose stamp the
// rows may name.
#include <string>

#include "classreport/class_report.h"
#include "fuzz/fuzz_support.h"
#include "history/history.h"
#include "students/student_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::Prepare();
  static bool ready = false;
  if (!ready) {
    CreateStudentFiles();
    StudentBuffer = BlankStudentRecord();
    StudentBuffer.Date = "5 Jan 2026";
    StudentBuffer.Time = "09:00:00";
    AddStudent("ab");
    ready = true;
  }
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  fuzzing::WriteFile(HistoryFileName, data, size);
  HistoryReader from_file;
  HistoryReader from_memory;
  HistoryRow a;
  HistoryRow b;
  size_t at = 0;
  for (;;) {
    const bool more = NextHistoryRow(from_file, a);
    if (more != NextHistoryRowOfBytes(bytes, at, from_memory, b)) __builtin_trap();
    if (!more) break;
    const std::string line = FormatHistoryRow(a);
    if (line != FormatHistoryRow(b)) __builtin_trap();
    HistoryRow again;
    if (!ParseHistoryRow(line.substr(0, line.size() - 1), again) || FormatHistoryRow(again) != line) __builtin_trap();
    MissesText(a.misses);
  }
  if (from_file.lines_skipped != from_memory.lines_skipped) __builtin_trap();
  fuzzing::Run([] {
    ClassReportCounts counts;
    MakeClassReport({2026, 1, 9}, counts);
  });
  return 0;
}
