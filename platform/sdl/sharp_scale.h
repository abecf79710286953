// How the 640x480 screen is laid out and scaled into a window or a full
// screen of any size, in software, one changed rectangle at a time. Plain
// functions on memory (no SDL), so they are tested and measured without a
// window.
//
// Sharp scaling: the picture is the largest 4:3 rectangle that fits,
// centred on black. Each screen pixel becomes a block of whole window pixels
// (nearest neighbour); only a window pixel that straddles the edge between
// two screen pixels mixes their colours, in proportion to how much of each it
// covers. At a whole factor nothing straddles and the picture is an exact
// copy; at 1.6x (1366x768) each screen pixel is one or two window pixels wide
// with at most one mixed pixel at each edge, so the pixels look square and
// the text stays crisp.
#pragma once

#include <cstdint>

namespace plat {

struct ScaleLayout {
  int target_w = 640;  // the window (or screen) in pixels
  int target_h = 480;
  int picture_w = 640;  // the scaled screen in it
  int picture_h = 480;
  int offset_x = 0;  // the picture's top-left in the target
  int offset_y = 0;
};

// The largest 4:3 picture that fits the target, centred; with whole_only the
// largest whole multiple of 640x480 instead. Never smaller than 640x480 (a
// smaller target shows the picture's top-left part).
ScaleLayout LayoutScreen(int target_w, int target_h, bool whole_only);

// An inclusive rectangle of target pixels; empty when x1 > x2.
struct TargetRect {
  int x1, y1, x2, y2;
};

// The target pixels whose colour depends on the screen rectangle
// (x1, y1)-(x2, y2), clipped to the target.
TargetRect ScaledRect(const ScaleLayout& layout, int x1, int y1, int x2, int y2);

// Scales the screen rectangle (x1, y1)-(x2, y2) of 640x480 colour indices
// into a 32-bit target (pitch in pixels) through colours, which hold the 16
// colours in the target's format with 8 bits a channel. Writes exactly the
// pixels of ScaledRect and returns that rectangle.
TargetRect ScaleScreenRect(const uint8_t* screen, const uint32_t colours[16], const ScaleLayout& layout, int x1, int y1,
                           int x2, int y2, uint32_t* target, int pitch_pixels);

}  // namespace plat
