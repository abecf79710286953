// kltt: the tutor in a window, working in the current directory.
#include "platform/platform.h"
#include "shell/tutor.h"

int main() {
  plat::UseSdlBackend();
  return RunTutor();
}
