// kltt-web: the tutor in a web page, working in the page's data folder.
#include <emscripten/emscripten.h>

#include <string>

#include "classreport/class_report.h"
#include "platform/platform.h"
#include "platform/web/web_backend.h"
#include "shell/tutor.h"

// The class report of the page's data folder, for the page's button: one
// HTML file, /tmp/kltt-class-report.html; gives its size in bytes.
extern "C" EMSCRIPTEN_KEEPALIVE int kltt_class_report() {
  const plat::CalendarDate date = plat::GetDate();
  ClassReportCounts counts;
  const std::string html = MakeClassReport({date.year, date.month, date.day}, counts);
  plat::WriteFileReplacing("/tmp/kltt-class-report.html", reinterpret_cast<const uint8_t*>(html.data()), html.size());
  return static_cast<int>(html.size());
}

int main() {
  plat::UseWebBackend();
  const int code = RunTutor();
  plat::WebProgramEnded(code);
  return code;
}
