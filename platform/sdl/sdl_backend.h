// What the SDL backend offers beyond plat::UseSdlBackend (platform.h); no SDL
// types here.
#pragma once

#include <string>

namespace plat {

// The desktop's own settings for the window (Windows: icon, DPI), made
// before SDL's video starts.
void SetDesktopHints();
// A problem that stops the program: one line on standard error, and on
// Windows a message box as well.
void ReportProblem(const std::string& message);

// True when SDL's video driver starts, so that opening the screen will not
// stop the program (benchmarks skip without one).
bool SdlVideoAvailable();

// kltt --integer: the screen is scaled by whole factors only (a 1366x768
// display shows it at 640x480); otherwise it fills the window sharply
// (platform/sdl/sharp_scale.h).
void SetSdlWholeScalingOnly(bool whole_only);

// kltt --fullscreen: the window opens in full screen at the desktop's size
// (Alt+Enter goes back to a window).
void SetSdlStartFullscreen(bool fullscreen);

// Benchmarks: sends what the last presents scaled, as a wait would, and
// sizes the window.
void ShowSdlPresented();
void SetSdlWindowSize(int width, int height);

}  // namespace plat
