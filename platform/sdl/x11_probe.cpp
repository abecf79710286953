// Asks the X server whether a window manager runs, through the Xlib that SDL
// has already loaded (nothing more is linked or loaded for it).
#include "platform/sdl/x11_probe.h"

#include <SDL.h>
#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <dlfcn.h>
#endif

#include <cstring>

namespace plat {

bool WindowManagerPresent(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  const char* driver = SDL_GetCurrentVideoDriver();
  if (window == nullptr || driver == nullptr || std::strcmp(driver, "x11") != 0) return true;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (xlib == nullptr) return true;
  using InternAtom = Atom (*)(Display*, const char*, Bool);
  using GetWindowProperty = int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                                    unsigned long*, unsigned char**);
  using Free = int (*)(void*);
  auto intern = reinterpret_cast<InternAtom>(dlsym(xlib, "XInternAtom"));
  auto get_property = reinterpret_cast<GetWindowProperty>(dlsym(xlib, "XGetWindowProperty"));
  auto free_data = reinterpret_cast<Free>(dlsym(xlib, "XFree"));
  bool present = true;
  if (intern != nullptr && get_property != nullptr && free_data != nullptr) {
    Display* x = info.info.x11.display;
    // A window manager names its check window on the root window.
    const Atom check = intern(x, "_NET_SUPPORTING_WM_CHECK", True);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    present = check != 0 &&
              get_property(x, DefaultRootWindow(x), check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                           &data) == Success &&
              count == 1;
    if (data != nullptr) free_data(data);
  }
  dlclose(xlib);
  return present;
#else
  (void)window;
  return true;
#endif
}

}  // namespace plat
