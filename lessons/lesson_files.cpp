// Reading the lesson files: pages and exercises are found by counting marker
// lines from the current place, every time they are needed.
#include "lessons/lesson_files.h"

#include <array>

#include "lessons/course_pages.h"

const char* IntroFileName(Course course) { return course == Course::Thai ? "Intro.thi" : "Intro.ENG"; }
const char* ExerciseFileName(Course course) { return course == Course::Thai ? "Exc.thi" : "Exc.ENG"; }

// A marker is the whole line, byte for byte: no spaces, no other case.
bool IsPageMarker(const std::string& line) { return line == "[Page]"; }
bool IsExerciseMarker(const std::string& line) { return line == "[EXC]"; }
bool IsHomeRowMarker(const std::string& line) { return line == "[PanYow]"; }

bool ReadLessonLine(plat::TextFile& file, std::string& line) { return plat::ReadTextLine(file, line, 128); }

bool FindPage(plat::TextFile& file, int16_t k, int16_t& exercises_before) {
  exercises_before = 0;
  int16_t pages = 0;
  std::string line;
  while (pages < k) {
    if (!ReadLessonLine(file, line)) return false;  // fewer pages than k
    if (IsPageMarker(line)) {
      ++pages;
    } else if (IsExerciseMarker(line)) {
      ++exercises_before;
    }
  }
  return true;
}

bool FindExercise(plat::TextFile& file, Course course, int16_t n) {
  plat::OpenTextFile(file, ExerciseFileName(course));
  int16_t found = 0;
  std::string line;
  while (found < n) {
    if (!ReadLessonLine(file, line)) return false;  // fewer exercises than n
    if (IsExerciseMarker(line)) ++found;
  }
  return true;
}

namespace {

// Pages below 1 belong to the introduction lesson 0; pages after the last
// one (the end page of a finished course) to the last lesson, so that a
// student who finishes the course keeps the best speed of that lesson.
template <size_t N>
int16_t LessonOfPage(const std::array<int16_t, N>& starts, int16_t page) {
  int16_t lesson = 0;
  for (int16_t start : starts) {
    if (page >= start) ++lesson;
  }
  return lesson;
}

}  // namespace

int16_t ThaiLessonOfPage(int16_t page) { return LessonOfPage(ThaiLessonStarts, page); }
int16_t EnglishLessonOfPage(int16_t page) { return LessonOfPage(EnglishLessonStarts, page); }
