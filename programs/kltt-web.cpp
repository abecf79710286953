// kltt-web: the tutor in a web page, working in the page's data folder.
#include "platform/web/web_backend.h"
#include "shell/tutor.h"

int main() {
  plat::UseWebBackend();
  const int code = RunTutor();
  plat::WebProgramEnded(code);
  return code;
}
