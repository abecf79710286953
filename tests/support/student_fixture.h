// New students as the register window makes them, for the student file tests
// and for the process that the crash and two-tutor tests drive.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "students/student_files.h"

namespace testsupport {

// Names whose hash is h, in a fixed order.
inline std::vector<std::string> NamesWithHash(int16_t h, size_t count) {
  std::vector<std::string> names;
  for (int i = 0; names.size() < count; ++i) {
    const std::string name = "p" + std::to_string(i);
    if (StudentHash(name) == h) names.push_back(name);
  }
  return names;
}

// The student buffer as the register window fills it for `name`, registered
// on 5 Jan 2026 at 09:00:00 and standing on this Thai page.
inline void FillNewStudent(const std::string& name, int16_t thai_page = 1) {
  StudentBuffer = BlankStudentRecord();
  StudentBuffer.Name = name;
  StudentBuffer.Date = "5 Jan 2026";
  StudentBuffer.Time = "09:00:00";
  StudentBuffer.ThiPage = thai_page;
  StudentBuffer.EngPage = 1;
}

}  // namespace testsupport
