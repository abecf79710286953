// Questions about the desktop that SDL does not answer.
#pragma once

struct SDL_Window;

namespace plat {

// False only on an X server without a window manager: none has announced
// itself on the root window, or the check window announced there is gone
// (a manager that quit left the announcement behind). True on other
// desktops and when unsure.
bool WindowManagerPresent(SDL_Window* window);

}  // namespace plat
