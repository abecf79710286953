// One numbered exercise: each line shown, typed under it with every
// keystroke marked and flashed, timed, scored and repeated until it passes.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "lessons/lesson_files.h"

// True when the exercise ended on Esc.
bool RunExercise(Course course, int16_t n);
void DrawExerciseScreen(Course course);
// True when the line was left with Esc before it was complete.
// With `typed`, the keystrokes taken (after translation; 255 for Enter and
// Backspace) are left there.
bool TypeLine(int column, int row, const std::string& line, Course course, int16_t& seconds, int16_t& errors,
              bool sound, std::string* typed = nullptr);
int16_t StartColumn(Course course, const std::string& line);
double ComputeSpeed(int16_t characters, int16_t errors, int16_t seconds, bool thai);
void ShowResult(int16_t characters, int16_t errors, int16_t seconds, double speed);
// The four lines of the result window: counts, percent right, time, speed.
std::array<std::string, 4> ResultTexts(int16_t characters, int16_t errors, int16_t seconds, double speed);
void ClearLessonArea();

// Keys a typing line takes (the others are dropped) and keys that count as
// a keystroke (Esc does not).
bool InAcceptedKeys(uint8_t c);
bool InTypedKeys(uint8_t c);
// Base characters take a cell of their own; marks stack on the cell before.
bool InTypingBaseSet(uint8_t c);
bool InTypingMarkSet(uint8_t c);

// The page the next exercise runs from (0: the exercise runs alone); its
// typed lines are kept in the history under that page and its lesson.
inline int16_t ExercisePage = 0;
// Why a typed line could not be added to the history during the run, empty
// while every line could; the lesson tells it once when it ends.
inline std::string HistoryTrouble;
