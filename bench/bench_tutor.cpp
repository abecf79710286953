// The tutor's own work on the headless backend, where waits are virtual
// time: a keystroke in a typing line, the main screen redrawn, the whole
// on-screen keyboard, a pull-down opened and closed, a compaction of 400
// students and the start-up to the title screen.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "lessons/exercise.h"
#include "menu/menu.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "screen/big_text.h"
#include "screen/markup.h"
#include "shell/screens.h"
#include "shell/tutor.h"
#include "students/student_files.h"

namespace {

namespace fs = std::filesystem;

// The build's data folder (fonts, courses) lies beside bench/.
void EnterDataFolder() {
  const fs::path data = fs::canonical("/proc/self/exe").parent_path().parent_path() / "data";
  if (!fs::exists(data / "Font1.Big")) {
    std::fprintf(stderr, "bench_tutor: no big fonts in %s\n", data.c_str());
    abort();
  }
  fs::current_path(data);
}

// A scratch folder for the student files, once per process.
void EnterScratchFolder() {
  static std::string folder;
  if (folder.empty()) {
    char name[] = "/tmp/kltt-bench-tutor-XXXXXX";
    if (mkdtemp(name) == nullptr) abort();
    folder = name;
  }
  fs::current_path(folder);
}

// The headless tutor at the main screen, with these keys to come.
void StartTutor(const std::vector<plat::ScriptedKey>& keys = {}) {
  plat::HeadlessConfig config;
  config.keys = keys;
  plat::UseHeadlessBackend(config);
  ResetRunState();
  plat::OpenScreen();
  PrepareFonts();
}

// The keys that type `text` on a US keyboard.
std::vector<plat::ScriptedKey> KeysFor(const std::string& text) {
  std::vector<plat::ScriptedKey> keys;
  for (char c : text) {
    plat::PcKey key{};
    if (!plat::PcKeyFromChar(c, key)) abort();
    keys.push_back({key, 0, ""});
  }
  return keys;
}

// One line typed right through, per keystroke: each key read, compared,
// flashed on the keyboard (the flash's waits pass in virtual time) and
// drawn under the line.
void TypeWholeLine(benchmark::State& state, const std::string& line, const std::string& keys_text, Course course) {
  const auto keys = KeysFor(keys_text);
  StartTutor();
  DrawExerciseScreen(course);
  const int column = 36 - static_cast<int>(line.size()) / 2;
  for (auto _ : state) {
    state.PauseTiming();
    plat::HeadlessConfig config;
    config.keys = keys;
    plat::UseHeadlessBackend(config);
    state.ResumeTiming();
    int16_t seconds = 0, errors = 0;
    benchmark::DoNotOptimize(TypeLine(column, 8, line, course, seconds, errors, false));
    if (errors != 0) state.SkipWithError("the line was not typed right");
  }
  // Every key typed, for bench/keystroke-instructions, which divides the
  // instructions spent in TypeLine by it.
  state.counters["keys"] = static_cast<double>(keys.size() * state.iterations());
  state.counters["keystroke"] = benchmark::Counter(
      static_cast<double>(keys.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_KeystrokeThai(benchmark::State& state) {
  // ฟหกด าสวง on the home row: a s d f, k l ; ' and space.
  std::string line, keys;
  for (int i = 0; i < 6; ++i) {
    line += "\xBF\xCB\xA1\xB4 \xD2\xCA\xC7\xA7 ";
    keys += "asdf kl;' ";
  }
  line.pop_back();
  keys.pop_back();
  TypeWholeLine(state, line, keys, Course::Thai);
}
BENCHMARK(BM_KeystrokeThai);

void BM_KeystrokeEnglish(benchmark::State& state) {
  std::string line;
  for (int i = 0; i < 6; ++i) line += "asdf jkl; ";
  line.pop_back();
  TypeWholeLine(state, line, line, Course::English);
}
BENCHMARK(BM_KeystrokeEnglish);

void BM_MainScreenRedraw(benchmark::State& state) {
  StartTutor();
  for (auto _ : state) {
    DrawMainScreen();
    DrawMenuBar();
    benchmark::DoNotOptimize(plat::ScreenPixels());
  }
}
BENCHMARK(BM_MainScreenRedraw);

void BM_ExerciseScreen(benchmark::State& state) {
  StartTutor();
  const Course course = state.range(0) == 0 ? Course::Thai : Course::English;
  for (auto _ : state) {
    DrawExerciseScreen(course);
    benchmark::DoNotOptimize(plat::ScreenPixels());
  }
  state.SetLabel(course == Course::Thai ? "Thai" : "English");
}
BENCHMARK(BM_ExerciseScreen)->Arg(0)->Arg(1);

void BM_OpenAndCloseMenu(benchmark::State& state) {
  StartTutor();
  DrawMainScreen();
  DrawMenuBar();
  int m = 1;
  for (auto _ : state) {
    OpenMenu(m);
    CloseMenu();
    m = m % 5 + 1;
    benchmark::DoNotOptimize(plat::ScreenPixels());
  }
}
BENCHMARK(BM_OpenAndCloseMenu);

void BM_Compact400Students(benchmark::State& state) {
  EnterScratchFolder();
  CreateStudentFiles();
  for (int i = 0; i < 400; ++i) {
    StudentBuffer = BlankStudentRecord();
    StudentBuffer.ThiPage = 1;
    StudentBuffer.EngPage = 1;
    if (AddStudent("pupil " + std::to_string(i * 7919 % 10007)) != StudentDone) abort();
  }
  // Every record stays active, so each compaction rebuilds the same 400.
  for (auto _ : state) CompactStudentFiles();
}
BENCHMARK(BM_Compact400Students)->Unit(benchmark::kMillisecond);

void BM_StartToTitleScreen(benchmark::State& state) {
  EnterDataFolder();
  plat::PcKey space{};
  plat::PcKeyFromName("Space", space);
  const std::vector<plat::ScriptedKey> keys = {{space, 0, ""}};
  for (auto _ : state) {
    state.PauseTiming();
    plat::HeadlessConfig config;
    config.keys = keys;
    plat::UseHeadlessBackend(config);
    ResetRunState();
    state.ResumeTiming();
    PrepareFonts();
    LoadBigFonts();
    plat::OpenScreen();
    ShowTitleScreen(140, 125);  // until its key
    benchmark::DoNotOptimize(plat::ScreenPixels());
  }
}
BENCHMARK(BM_StartToTitleScreen)->Unit(benchmark::kMicrosecond);

}  // namespace
