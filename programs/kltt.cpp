// kltt: the tutor in a window, working in the current directory.
//
//   kltt [--integer] [--fullscreen]
//
// --integer keeps the screen at whole multiples of 640x480 (nearest
// neighbour); by default it fills the window or the screen sharply.
// --fullscreen starts in full screen (Alt+Enter switches back).
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"
#include "shell/tutor.h"

int main(int argc, char** argv) {
  bool whole_only = false;
  bool fullscreen = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--integer") == 0) {
      whole_only = true;
    } else if (std::strcmp(argv[i], "--fullscreen") == 0) {
      fullscreen = true;
    } else if (std::strcmp(argv[i], "--help") == 0) {
      std::printf(
          "usage: kltt [--integer] [--fullscreen]\n"
          "The Kelvarind Typing Tutor, in the current directory's data folder.\n"
          "  --integer     scale the 640x480 screen by whole factors only\n"
          "  --fullscreen  start in full screen (Alt+Enter switches back)\n");
      return 0;
    } else {
      std::fprintf(stderr, "usage: kltt [--integer] [--fullscreen]\n");
      return 64;
    }
  }
  plat::UseSdlBackend();
  plat::SetSdlWholeScalingOnly(whole_only);
  plat::SetSdlStartFullscreen(fullscreen);
  return RunTutor();
}
