// Questions about the desktop that SDL does not answer.
#pragma once

struct SDL_Window;

namespace plat {

// False only on an X server without a window manager (none has announced
// itself on the root window); true on other desktops and when unsure.
bool WindowManagerPresent(SDL_Window* window);

}  // namespace plat
