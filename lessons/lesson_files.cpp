#include "lessons/lesson_files.h"
const char* IntroFileName(Course c) { return c == Course::Thai ? "Intro.thi" : "Intro.ENG"; }
const char* ExerciseFileName(Course c) { return c == Course::Thai ? "Exc.thi" : "Exc.ENG"; }
bool FindPage(plat::TextFile&, int16_t, int16_t&) { return false; }
bool FindExercise(plat::TextFile&, Course, int16_t) { return false; }
bool ReadLessonLine(plat::TextFile&, std::string&) { return false; }
bool IsPageMarker(const std::string& l) { return l == "[Page]"; }
bool IsExerciseMarker(const std::string& l) { return l == "[EXC]"; }
bool IsHomeRowMarker(const std::string& l) { return l == "[PanYow]"; }
int16_t ThaiLessonOfPage(int16_t) { return 0; }
int16_t EnglishLessonOfPage(int16_t) { return 0; }
