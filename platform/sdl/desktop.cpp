// What the window needs from the desktop it runs on: on Windows, the
// program's own icon for the window, sharp pixels at any display scaling,
// and a message box for every problem (a Windows program has no console).
// SDL itself keeps Alt, F10 and Alt+letter from opening the system menu (it
// drops SC_KEYMENU), and reads keys by their scan codes, so the Windows
// keyboard layout does not change what a key means.
#include <SDL.h>

#include <cstdio>
#include <string>

#include "platform/sdl/sdl_backend.h"

namespace plat {

void SetDesktopHints() {
#ifdef _WIN32
  // The manifest says so too; the hint covers a copy started without it.
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
  // Resource 1 of kltt.exe (packaging/windows/kltt.rc) is its icon.
  SDL_SetHint(SDL_HINT_WINDOWS_INTRESOURCE_ICON, "1");
  SDL_SetHint(SDL_HINT_WINDOWS_INTRESOURCE_ICON_SMALL, "1");
#endif
}

void ReportProblem(const std::string& message) {
  std::fprintf(stderr, "kltt: %s\n", message.c_str());
  std::fflush(stderr);
#ifdef _WIN32
  const std::string text = "The tutor cannot go on:\n\n" + message;
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Kelvarind Typing Tutor", text.c_str(), nullptr);
#endif
}

}  // namespace plat
