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

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// Set by the error handler while the check window is asked about: an X error
// (BadWindow) means the window is gone.
bool x_error = false;
int NoteXError(Display*, XErrorEvent*) {
  x_error = true;
  return 0;
}

}  // namespace
#endif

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
  using ErrorHandler = int (*)(Display*, XErrorEvent*);
  using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
  using Sync = int (*)(Display*, Bool);
  auto intern = reinterpret_cast<InternAtom>(dlsym(xlib, "XInternAtom"));
  auto get_property = reinterpret_cast<GetWindowProperty>(dlsym(xlib, "XGetWindowProperty"));
  auto free_data = reinterpret_cast<Free>(dlsym(xlib, "XFree"));
  auto set_error_handler = reinterpret_cast<SetErrorHandler>(dlsym(xlib, "XSetErrorHandler"));
  auto sync = reinterpret_cast<Sync>(dlsym(xlib, "XSync"));
  bool present = true;
  if (intern != nullptr && get_property != nullptr && free_data != nullptr && set_error_handler != nullptr &&
      sync != nullptr) {
    Display* x = info.info.x11.display;
    // A window manager names its check window on the root window, and the
    // check window names itself. A manager that quit may leave the root's
    // property behind: the window it names is then gone (or another's).
    const Atom check = intern(x, "_NET_SUPPORTING_WM_CHECK", True);
    auto checked_window = [&](Window on, Window& named) {
      Atom type = 0;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char* data = nullptr;
      const bool found =
          get_property(x, on, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
          type == XA_WINDOW && format == 32 && count == 1 && data != nullptr;
      if (found) named = *reinterpret_cast<Window*>(data);
      if (data != nullptr) free_data(data);
      return found;
    };
    Window named = 0;
    present = check != 0 && checked_window(DefaultRootWindow(x), named);
    if (present) {
      sync(x, False);
      x_error = false;
      const ErrorHandler previous = set_error_handler(NoteXError);
      Window self = 0;
      const bool answered = checked_window(named, self);
      sync(x, False);
      set_error_handler(previous);
      present = answered && !x_error && self == named;
    }
  }
  dlclose(xlib);
  return present;
#else
  (void)window;
  return true;
#endif
}

}  // namespace plat
