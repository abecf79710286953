// The four lesson files: introduction pages between "[Page]" lines and
// exercises between "[EXC]" lines, found by counting markers from the top.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

enum class Course : uint8_t { Thai, English };

const char* IntroFileName(Course course);     // "Intro.thi", "Intro.ENG"
const char* ExerciseFileName(Course course);  // "Exc.thi", "Exc.ENG"

// Reads lines (at most 128 bytes, the rest skipped) from the file's current
// place until the k-th "[Page]" line; `exercises_before` counts the "[EXC]"
// lines met. False when the file ended first.
bool FindPage(plat::TextFile& file, int16_t k, int16_t& exercises_before);
// Opens the exercise file and reads until the n-th "[EXC]" line. False when
// the file ended first (the file stays open either way).
bool FindExercise(plat::TextFile& file, Course course, int16_t n);
// Reads one line of a page or an exercise; false at the end of the file.
bool ReadLessonLine(plat::TextFile& file, std::string& line);

bool IsPageMarker(const std::string& line);      // exactly "[Page]"
bool IsExerciseMarker(const std::string& line);  // exactly "[EXC]"
bool IsHomeRowMarker(const std::string& line);   // exactly "[PanYow]"

int16_t ThaiLessonOfPage(int16_t page);
int16_t EnglishLessonOfPage(int16_t page);
