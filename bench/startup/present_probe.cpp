// present_probe: a library preloaded (LD_PRELOAD) into a program that shows
// its window through SDL's window surface. It watches the program's presents:
//   KLTT_PROBE_EXIT=1      ends the program right after its first present
//                          (start-up to the first frame is then its run time)
//   KLTT_PROBE_LOG=FILE    appends one line a present: ms since the program
//                          was loaded, and each rectangle sent
#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

// When the program was loaded (this library's constructor runs before main).
std::chrono::steady_clock::time_point loaded;
__attribute__((constructor)) void Loaded() { loaded = std::chrono::steady_clock::now(); }

void Presented(const SDL_Rect* rects, int count, SDL_Window* window) {
  const auto now = std::chrono::steady_clock::now();
  if (const char* log = std::getenv("KLTT_PROBE_LOG")) {
    if (std::FILE* f = std::fopen(log, "a")) {
      std::fprintf(f, "%.2f", std::chrono::duration<double, std::milli>(now - loaded).count());
      if (rects == nullptr) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        std::fprintf(f, " all %dx%d", w, h);
      }
      for (int i = 0; i < count; ++i) std::fprintf(f, " %dx%d+%d+%d", rects[i].w, rects[i].h, rects[i].x, rects[i].y);
      std::fprintf(f, "\n");
      std::fclose(f);
    }
  }
  if (std::getenv("KLTT_PROBE_EXIT") != nullptr) _exit(0);
}

}  // namespace

extern "C" int SDL_UpdateWindowSurface(SDL_Window* window) {
  using Real = int (*)(SDL_Window*);
  static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface"));
  const int result = real(window);
  Presented(nullptr, 0, window);
  return result;
}

extern "C" int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
  using Real = int (*)(SDL_Window*, const SDL_Rect*, int);
  static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects"));
  const int result = real(window, rects, count);
  Presented(rects, count, window);
  return result;
}
