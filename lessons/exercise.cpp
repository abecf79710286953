#include "lessons/exercise.h"
bool RunExercise(Course, int16_t) { return true; }
void DrawExerciseScreen(Course) {}
bool TypeLine(int, int, const std::string&, char, int16_t&, int16_t&, bool) { return true; }
int16_t StartColumn(Course, const std::string&) { return 1; }
double ComputeSpeed(int16_t, int16_t, int16_t, bool) { return 0; }
void ShowResult(int16_t, int16_t, int16_t, double) {}
void ClearLessonArea() {}
bool InTypingBaseSet(uint8_t) { return false; }
bool InTypingMarkSet(uint8_t) { return false; }
