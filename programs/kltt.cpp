// kltt: the tutor in a window, working in its class folder.
//
//   kltt [--integer] [--fullscreen] [--class FOLDER]
//
// --integer keeps the screen at whole multiples of 640x480 (nearest
// neighbour); by default it fills the window or the screen sharply.
// --fullscreen starts in full screen (Alt+Enter switches back).
// --class names the class folder, laid out from the installed files on
// first use. Without it the tutor works in the current directory, except on
// Windows, where the installation names the class folder
// (plat::ChooseClassFolder).
#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"
#include "shell/tutor.h"

namespace {

constexpr const char* UsageLine = "usage: kltt [--integer] [--fullscreen] [--class FOLDER]";

}  // namespace

int main(int argc, char** argv) {
  bool whole_only = false;
  bool fullscreen = false;
  std::string named_folder;
  const std::vector<std::string> arguments = plat::ProgramArguments(argc, argv);
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& arg = arguments[i];
    if (arg == "--integer") {
      whole_only = true;
    } else if (arg == "--fullscreen") {
      fullscreen = true;
    } else if (arg == "--class" && i + 1 < arguments.size()) {
      named_folder = arguments[++i];
    } else if (arg == "--help") {
      std::printf(
          "%s\n"
          "The Kelvarind Typing Tutor, in the current directory's data folder.\n"
          "  --integer        scale the 640x480 screen by whole factors only\n"
          "  --fullscreen     start in full screen (Alt+Enter switches back)\n"
          "  --class FOLDER   work in this class folder, laid out on first use\n",
          UsageLine);
      return 0;
    } else {
      plat::ReportProblem(std::string("unknown option ") + arg + "\n" + UsageLine);
      return 64;
    }
  }
  const std::string folder = plat::ChooseClassFolder(named_folder);
  plat::UseSdlBackend();
  if (!folder.empty()) {
    std::string error;
    if (!plat::OpenClassFolder(folder, plat::DeliveredFolder(), error)) {
      plat::ReportProblem(error);
      return 1;
    }
  }
  plat::SetSdlWholeScalingOnly(whole_only);
  plat::SetSdlStartFullscreen(fullscreen);
  return RunTutor();
}
