#include "students/student_screens.h"
void RegisterStudent(int, int) {}
void SelectStudent() {}
void ConfirmDeleteStudent() {}
void RenameStudent(int, int) {}
bool RequireCurrentStudent() { return false; }
void ShowStudentName() {}
std::string DateText() { return ""; }
std::string TimeText() { return ""; }
