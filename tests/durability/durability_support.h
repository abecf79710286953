// Shared pieces of the tests that kill the student file operations or run
// two of them at once: a fixture of students, the students as the tutor's
// own reader finds them, and the files saved and put back.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace durability {

void CreateFiles();
// Registers a student as the register window does, with this Thai page.
uint8_t Register(const std::string& name, int16_t thai_page);

// The active students by name, with their Thai page. Fails the test when a
// name is listed twice or a listed student is not found by name.
using Students = std::map<std::string, int16_t>;
Students ReadStudents();
// True when the reader gets through every listed student without an I/O
// error stop (tried in a child process, which such a stop ends).
bool ReadableInChild();

// The student files of the current folder, to put back between runs.
struct FileSet {
  std::map<std::string, std::string> files;  // name: bytes
};
FileSet SaveFiles();
// Writes the files back, removes the others of the set (and any temporary
// file a killed rewrite left).
void RestoreFiles(const FileSet& set);

std::string ReadFile(const std::string& name);

}  // namespace durability
