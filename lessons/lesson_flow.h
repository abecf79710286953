// The Thai and English lesson commands: the introduction pages from the
// stored page on, the home-row screen, the exercises, and the progress kept.
#pragma once

#include "lessons/lesson_files.h"

void RunLesson(Course course);
void ShowIntroPages(Course course, int16_t end_page);
void ShowHomeRow(Course course);
void DrawPageFrame();
