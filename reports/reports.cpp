#include "reports/reports.h"
void ReportOneStudent() {}
void ReportAllStudents() {}
std::string LessonText(int) { return ""; }
std::string SpeedText(double) { return ""; }
