// kltt-web: the tutor in a web page, working in the page's data folder.
#include <emscripten/emscripten.h>

#include <string>

#include "classreport/class_report.h"
#include "platform/platform.h"
#include "platform/web/web_backend.h"
#include "shell/tutor.h"

namespace {
std::string class_report;
}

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

int main() {
  plat::UseWebBackend();
  const int code = RunTutor();
  plat::WebProgramEnded(code);
  return code;
}
