#include "lessons/lesson_flow.h"
void RunLesson(Course) {}
void ShowIntroPages(Course, int16_t) {}
void ShowHomeRow(Course) {}
void DrawPageFrame() {}
