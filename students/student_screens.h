// The File menu's student windows: register, select, delete and rename, and
// the student box of the status line.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

void RegisterStudent(int x, int y);
void SelectStudent();
void ConfirmDeleteStudent();
void RenameStudent(int x, int y);
// True when a student is current; otherwise a warning and false.
bool RequireCurrentStudent();
// True when a student is current and found in the files, their record then
// in StudentBuffer; otherwise the warning of RequireCurrentStudent or of
// ShowStudentMissing, and false.
bool RequireStoredStudent();
void ShowStudentName();
// The current student is no longer in the student files (another tutor on
// the same folder renamed or deleted them): a warning naming the student,
// then no student is current. `progress` says that the progress just made
// could not be stored.
void ShowStudentMissing(bool progress);
// The browser of the student list and of the overall report: student k of
// `records` (from the first) read into StudentBuffer and drawn by `show`, Up
// and Down going round the list (`pressed` shows the button of that key),
// until Enter or Esc, which it returns; 0 when no student is left. The list
// is made again should another tutor have changed the files.
uint8_t BrowseStudents(std::vector<int16_t>& records, const std::function<void(int k)>& show,
                       const std::function<void(uint8_t code)>& pressed);
std::string DateText();  // "5 Jan 2026"
std::string TimeText();  // "09:05:07"
