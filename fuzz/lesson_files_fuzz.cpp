// Lesson files of any bytes: pages and exercises are searched and read to
// the end, and every line is drawn as markup.
#include <initializer_list>

#include "fuzz/fuzz_support.h"
#include "lessons/lesson_files.h"
#include "screen/markup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::Prepare();
  static bool fonts = false;
  if (!fonts) {
    PrepareFonts();
    fonts = true;
  }
  fuzzing::WriteFile("Intro.thi", data, size);
  fuzzing::WriteFile("Exc.thi", data, size);
  plat::TextFile intro;
  plat::TextFile exercises;
  // An I/O error stop leaves the whole block, so the pages and exercises after it go untried for
  // this input, and the target still returns 0.
  fuzzing::Run([&] {
    plat::OpenTextFile(intro, "Intro.thi");
    std::string line;
    for (const int16_t page : std::initializer_list<int16_t>{1, 2, 7, 91}) {
      // Each search starts at the top, since reading the page before has moved the file on.
      plat::RewindTextFile(intro);
      int16_t before = 0;
      if (!FindPage(intro, page, before)) continue;
      for (int row = 6; ReadLessonLine(intro, line) && !IsPageMarker(line); ++row) DrawMarkup(10, row, line, true);
    }
    plat::CloseTextFile(intro);
    for (const int16_t n : std::initializer_list<int16_t>{1, 3}) {
      // Nothing here opens this file before the search, and it is closed after each round, so each
      // FindExercise starts from a closed file.
      FindExercise(exercises, Course::Thai, n);
      while (ReadLessonLine(exercises, line) && !IsExerciseMarker(line)) DrawMarkupGrid(10, 8, line, true);
      plat::CloseTextFile(exercises);
    }
  });
  return 0;
}
