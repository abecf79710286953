// kltt-web: the tutor in a web page, working in the page's data folder.
//
//   (no arguments)      the tutor
//   --check DIR         reads the class files in DIR as the tutor reads them
//                       (the settings, every student through the data file
//                       and the index) and ends: 0 when they are sound,
//                       otherwise the tutor's own file-error stop, whose
//                       line says what is wrong. The page runs this on a
//                       backup before the backup replaces anything.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/web/web_backend.h"
#include "shell/settings.h"
#include "shell/tutor.h"
#include "students/student_files.h"

namespace {

int CheckClassFolder(const char* dir) {
  if (::chdir(dir) != 0) {
    std::perror(dir);
    return 3;
  }
  ReadSettings();
  std::vector<int16_t> records;
  ListActiveStudents(records);
  // A look-up opens and checks both files, the index against the data file.
  if (records.empty()) FindStudent(std::string(1, ' '));
  for (const int16_t r : records) {
    ReadStudentRecord(r);
    FindStudent(StudentBuffer.Name);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--check") == 0) return CheckClassFolder(argv[2]);
  plat::UseWebBackend();
  const int code = RunTutor();
  plat::WebProgramEnded(code);
  return code;
}
