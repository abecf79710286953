// The click map: screen rectangles registered with the keys a left click
// there stands for, shared by every backend.
#include <algorithm>

#include "platform/platform.h"
#include "platform/screen_internal.h"

namespace plat {

namespace {

struct Registration {
  int x1, y1, x2, y2;
  bool outside;  // a click outside the rectangle that hits nothing else
  ClickKeys keys;
};

// Oldest first. A full map drops its oldest registration; a screen never
// shows nearly this many clickable things at once.
constexpr int MaxRegistrations = 64;
Registration registrations[MaxRegistrations];
int registration_count = 0;

void Remove(int i) {
  std::copy(registrations + i + 1, registrations + registration_count, registrations + i);
  --registration_count;
}

// r lies wholly inside (x1, y1)-(x2, y2).
bool Inside(const Registration& r, int x1, int y1, int x2, int y2) {
  return r.x1 >= x1 && r.y1 >= y1 && r.x2 <= x2 && r.y2 <= y2;
}

// The pixel (x, y) lies in r.
bool Contains(const Registration& r, int x, int y) { return x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2; }

void Add(int x1, int y1, int x2, int y2, bool outside, const PcKey* keys, int count) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  if (!outside) {
    // What the new rectangle covers wholly could never be clicked again.
    for (int i = registration_count - 1; i >= 0; --i)
      if (!registrations[i].outside && Inside(registrations[i], x1, y1, x2, y2)) Remove(i);
  }
  if (registration_count == MaxRegistrations) Remove(0);
  Registration& r = registrations[registration_count++];
  r = {x1, y1, x2, y2, outside, {}};
  r.keys.count = std::min(count, MaxClickKeys);
  std::copy(keys, keys + r.keys.count, r.keys.keys);
}

}  // namespace

void RegisterClick(int x1, int y1, int x2, int y2, std::initializer_list<PcKey> keys) {
  Add(x1, y1, x2, y2, false, keys.begin(), static_cast<int>(keys.size()));
}

void RegisterClick(int x1, int y1, int x2, int y2, const ClickKeys& keys) {
  Add(x1, y1, x2, y2, false, keys.keys, keys.count);
}

void RegisterClickOutside(int x1, int y1, int x2, int y2, std::initializer_list<PcKey> keys) {
  Add(x1, y1, x2, y2, true, keys.begin(), static_cast<int>(keys.size()));
}

void ForgetClicks(int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  for (int i = registration_count - 1; i >= 0; --i)
    if (Inside(registrations[i], x1, y1, x2, y2)) Remove(i);
}

void ForgetAllClicks() { registration_count = 0; }

ClickKeys ClickAt(int x, int y) {
  if (x < 0 || y < 0 || x >= ScreenWidth || y >= ScreenHeight) return {};
  for (int i = registration_count - 1; i >= 0; --i) {
    const Registration& r = registrations[i];
    if (!r.outside && Contains(r, x, y)) return r.keys;
  }
  // Only the newest outside registration counts (the pull-down open now).
  for (int i = registration_count - 1; i >= 0; --i) {
    const Registration& r = registrations[i];
    if (!r.outside) continue;
    return Contains(r, x, y) ? ClickKeys{} : r.keys;
  }
  return {};
}

}  // namespace plat
