// The typed-line history: one row appended at a line's end (under the
// student files' lock, beside 400 students), and the class report of 400
// pupils with 1,500 typed lines each, with the peak memory of the process.
// The keystroke it must be invisible beside: bench_tutor's BM_Keystroke*
// (bench/history prints both).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "classreport/class_report.h"
#include "history/history.h"
#include "students/student_files.h"

namespace {

void EnterScratchFolder() {
  static bool done = false;
  if (done) return;
  done = true;
  char folder[] = "/tmp/kltt-bench-history-XXXXXX";
  if (mkdtemp(folder) == nullptr || chdir(folder) != 0) abort();
}

double PeakRss_MB() {
  rusage usage = {};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_HistoryAppend(benchmark::State& state) {
  EnterScratchFolder();
  CreateStudentFiles();
  for (int i = 0; i < 400; ++i) {
    StudentBuffer = BlankStudentRecord();
    StudentBuffer.Date = "5 Jan 2026";
    StudentBuffer.Time = "09:00:00";
    AddStudent("student " + std::to_string(i));
  }
  std::remove(HistoryFileName);
  HistoryRow row;
  row.name = "student 399";  // the last record: the longest look-up
  row.year = 2026;
  row.month = 1;
  row.day = 5;
  row.keystrokes = 40;
  row.errors = 2;
  row.seconds = 20;
  row.speed = 25;
  row.misses = {{0xA1, 0xB4, 1}, {0xD2, 0xCA, 1}};
  int16_t line = 0;
  for (auto _ : state) {
    row.line = ++line;
    std::string why;
    if (!AppendHistoryRow(row, why)) state.SkipWithError(why.c_str());
  }
}
BENCHMARK(BM_HistoryAppend)->Unit(benchmark::kMicrosecond);

// The folder laid out by kltt-sample-class (KLTT_SAMPLE_CLASS) once.
void BM_ClassReport400x1500(benchmark::State& state) {
  EnterScratchFolder();
  static bool made = false;
  if (!made) {
    made = true;
    const std::string command = std::string("'") + KLTT_STUDENTS_TOOL + "' --create --force . && '" +
                                KLTT_SAMPLE_CLASS + "' . 400 1500 > /dev/null";
    if (std::system(command.c_str()) != 0) abort();
  }
  size_t bytes = 0;
  ClassReportCounts counts;
  for (auto _ : state) {
    const std::string html = MakeClassReport({2026, 3, 13}, counts);
    bytes = html.size();
    benchmark::DoNotOptimize(html.data());
  }
  state.counters["rows"] = static_cast<double>(counts.rows);
  state.counters["html_KB"] = static_cast<double>(bytes) / 1024.0;
  state.counters["peak_RSS_MB"] = PeakRss_MB();
}
BENCHMARK(BM_ClassReport400x1500)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
