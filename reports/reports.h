// The Report menu: one student's record, and all students one at a time.
#pragma once

#include <string>

void ReportOneStudent();
void ReportAllStudents();
// " บทนำ" (TIS-620) for lesson 0, else the number right-aligned in 5.
std::string LessonText(int lesson);
// The speed rounded, right-aligned in 4.
std::string SpeedText(double speed);
