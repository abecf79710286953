// One numbered exercise: each line shown, typed under it with every
// keystroke marked and flashed, timed, scored and repeated until it passes.
#pragma once

#include <cstdint>
#include <string>

#include "lessons/lesson_files.h"

// True when the exercise ended on Esc.
bool RunExercise(Course course, int16_t n);
void DrawExerciseScreen(Course course);
// True when the line was left with Esc before it was complete.
bool TypeLine(int column, int row, const std::string& line, char language_letter, int16_t& seconds,
              int16_t& errors, bool sound);
int16_t StartColumn(Course course, const std::string& line);
double ComputeSpeed(int16_t characters, int16_t errors, int16_t seconds, bool thai);
void ShowResult(int16_t characters, int16_t errors, int16_t seconds, double speed);
void ClearLessonArea();

bool InTypingBaseSet(uint8_t c);
bool InTypingMarkSet(uint8_t c);
