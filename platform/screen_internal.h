// Shared between the drawing code, the wrappers and the backends; not for
// the rooms above the platform.
#pragma once

namespace plat {

// Clears the screen to black and puts the drawing state back to its start.
void ResetScreenState();
// The rectangle drawn since the last call; false when nothing changed.
bool TakeDirty(int& x1, int& y1, int& x2, int& y2);
// Drops every click registration (the screen was opened afresh).
void ForgetAllClicks();
// Shows what changed through the current backend.
void PresentChanges();

}  // namespace plat
