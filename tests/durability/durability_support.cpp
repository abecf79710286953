/*
 * Creates, reads back, saves and restores the student files of the current folder for tests that
 * interrupt or race their writers. Reading goes through the shared StudentBuffer, so each record
 * must be used before the next call refills it. Saving and restoring work on raw bytes instead, so
 * even a damaged state comes back exactly.
 */
#include "tests/durability/durability_support.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "students/student_files.h"
#include "tests/support/student_fixture.h"

namespace durability {

namespace fs = std::filesystem;

namespace {
const char* const StudentFileNames[] = {"Student.idx", "Student.dtb", "Student.bak"};
}

void CreateFiles() { CreateStudentFiles(); }

uint8_t Register(const std::string& name, int16_t thai_page) {
  testsupport::FillNewStudent(name, thai_page);
  return AddStudent(name);
}

Students ReadStudents() {
  Students students;
  std::vector<int16_t> records;
  ListActiveStudents(records);
  for (const int16_t r : records) {
    ReadStudentRecord(r);
    // Copied out first, because FindStudent below loads its own result into the same
    // StudentBuffer.
    const std::string name = StudentBuffer.Name;
    const int16_t page = StudentBuffer.ThiPage;
    EXPECT_EQ(students.count(name), 0u) << name << " is stored twice";
    EXPECT_EQ(FindStudent(name), StudentDone) << name << " is listed but not found";
    EXPECT_EQ(StudentBuffer.Name, name);
    students[name] = page;
  }
  return students;
}

bool ReadableInChild() {
  // Empties the stdio buffers before the fork; otherwise the child would inherit pending output
  // and could print it a second time.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (std::freopen("/dev/null", "w", stderr) == nullptr) ::_exit(2);
    std::vector<int16_t> records;
    ListActiveStudents(records);
    for (const int16_t r : records) {
      ReadStudentRecord(r);
      FindStudent(StudentBuffer.Name);
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child killed by a signal counts as unreadable, just like one with a non-zero exit code.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

FileSet SaveFiles() {
  FileSet set;
  // An absent file gets no entry, which keeps it distinct from an empty one; RestoreFiles then
  // deletes it.
  for (const char* name : StudentFileNames)
    if (fs::exists(name)) set.files[name] = ReadFile(name);
  return set;
}

void RestoreFiles(const FileSet& set) {
  for (const auto& entry : fs::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    // Matches only at position 0: ".Student.dtb.x" goes, "Student.dtb" stays.
    if (name.rfind(".Student.", 0) == 0) fs::remove(entry.path());
  }
  for (const char* name : StudentFileNames) {
    const auto it = set.files.find(name);
    if (it == set.files.end()) {
      std::remove(name);
      continue;
    }
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << it->second;
  }
}

}  // namespace durability
