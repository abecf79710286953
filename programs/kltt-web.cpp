// kltt-web: the tutor in a web page, working in the page's data folder.
//
//   (no arguments)      the tutor
//   --check DIR         reads the class files in DIR as the tutor reads them
//                       (the settings, every student through the data file
//                       and the index) and ends: 0 when they are sound,
//                       otherwise the tutor's own file-error stop, whose
//                       line says what is wrong. The page runs this on a
//                       backup before the backup replaces anything.
#include <emscripten/emscripten.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "classreport/class_report.h"
#include "platform/platform.h"
#include "platform/web/web_backend.h"
#include "shell/settings.h"
#include "shell/tutor.h"
#include "students/student_files.h"

namespace {

std::string class_report;

int CheckClassFolder(const char* dir) {
  if (::chdir(dir) != 0) {
    std::perror(dir);
    return 3;
  }
  ReadSettings();
  // A backup is taken only as the tutor wrote it: a damaged file, which the
  // tutor would mend by setting it aside, is refused here with its fault.
  const StudentFilesCheck check = CheckStudentFiles();
  if (check.data_missing) plat::IoErrorStop(plat::IoFileNotFound, "Student.dtb", "open");
  for (const auto& [file, damage] :
       {std::pair{"Student.dtb", check.data_damage}, {"Student.idx", check.index_damage}}) {
    if (damage.empty()) continue;
    std::fprintf(stderr, "%s: %s\n", file, damage.c_str());
    plat::IoErrorStop(plat::IoReadPastEnd, file, "read");
  }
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

// The class report of the page's data folder, for the page's button: the
// page as UTF-8 bytes, kept until the next call; gives where they start
// (kltt_class_report_size says how many).
extern "C" EMSCRIPTEN_KEEPALIVE const char* kltt_class_report() {
  const plat::CalendarDate date = plat::GetDate();
  ClassReportCounts counts;
  class_report = MakeClassReport({date.year, date.month, date.day}, counts);
  return class_report.data();
}
extern "C" EMSCRIPTEN_KEEPALIVE int kltt_class_report_size() { return static_cast<int>(class_report.size()); }

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--check") == 0) return CheckClassFolder(argv[2]);
  plat::UseWebBackend();
  const int code = RunTutor();
  plat::WebProgramEnded(code);
  return code;
}
