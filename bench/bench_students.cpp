// The student files: a lookup, an addition, and a compaction of 400 students.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "students/student_files.h"

namespace {

// Once per process: a new working folder for the student files.
void EnterScratchFolder() {
  static bool done = false;
  if (done) return;
  done = true;
  // mkdtemp writes the folder's final name over the X's, so this must be a writable array and not
  // a pointer to a literal.
  char folder[] = "/tmp/kltt-bench-students-XXXXXX";
  if (mkdtemp(folder) == nullptr || chdir(folder) != 0) abort();
}

std::string NameOf(int i) { return "student " + std::to_string(i); }

// The record's fields travel in the global StudentBuffer and only the name is an argument, so the
// buffer is blanked first to keep the previous student's values out.
void Register(const std::string& name) {
  StudentBuffer = BlankStudentRecord();
  StudentBuffer.Date = "5 Jan 2026";
  StudentBuffer.Time = "09:00:00";
  StudentBuffer.ThiPage = 1;
  StudentBuffer.EngPage = 1;
  AddStudent(name);
}

// Fresh files holding `count` students.
void FillFiles(int count) {
  CreateStudentFiles();
  for (int i = 0; i < count; ++i) Register(NameOf(i));
}

void BM_FindStudent(benchmark::State& state) {
  EnterScratchFolder();
  FillFiles(400);
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FindStudent(NameOf(i)));
    // 37 and 400 share no factor, so the lookups jump about (0, 37, ... 370, 7) yet reach all 400
    // names before one repeats.
    i = (i + 37) % 400;
  }
}
BENCHMARK(BM_FindStudent);

void BM_AddStudent(benchmark::State& state) {
  EnterScratchFolder();
  CreateStudentFiles();
  int added = 0;
  for (auto _ : state) {
    // Starting afresh at 400, off the clock, keeps timed additions to files of 0 to 399 students,
    // however many iterations run.
    if (added == 400) {
      state.PauseTiming();
      CreateStudentFiles();
      added = 0;
      state.ResumeTiming();
    }
    Register(NameOf(added++));
  }
}
BENCHMARK(BM_AddStudent);

void BM_CompactStudentFiles400(benchmark::State& state) {
  EnterScratchFolder();
  FillFiles(400);
  for (auto _ : state) CompactStudentFiles();
}
BENCHMARK(BM_CompactStudentFiles400);

}  // namespace
