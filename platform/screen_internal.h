// Shared between the drawing code, the wrappers and the backends; not for
// the rooms above the platform.
#pragma once

namespace plat {

// Clears the screen to black and puts the drawing state back to its start.
void ResetScreenState();
// The screen drawn since the last call, as separate rectangles (drawing
// close together shares one): returns how many, 0 when nothing changed.
struct DirtyRect {
  int x1, y1, x2, y2;
};
constexpr int MaxDirtyRects = 8;
int TakeDirtyRects(DirtyRect (&rects)[MaxDirtyRects]);
// Drops every click registration (the screen was opened afresh).
void ForgetAllClicks();
// Shows what changed through the current backend; false when nothing had.
bool PresentChanges();

}  // namespace plat
