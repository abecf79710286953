// The stroked title font: where its strokes land and how wide its texts are
// at the title screen's two magnifications.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace {

// The box around every pixel that is not black.
struct Extent {
  int left = plat::ScreenWidth, top = plat::ScreenHeight, right = -1, bottom = -1;
  int pixels = 0;
};

Extent LitExtent(int colour) {
  Extent e;
  const uint8_t* screen = plat::ScreenPixels();
  for (int y = 0; y < plat::ScreenHeight; ++y) {
    for (int x = 0; x < plat::ScreenWidth; ++x) {
      const int c = screen[y * plat::ScreenWidth + x];
      if (c == 0) continue;
      EXPECT_EQ(c, colour) << "at " << x << "," << y;
      if (c != colour) return e;
      e.left = std::min(e.left, x);
      e.right = std::max(e.right, x);
      e.top = std::min(e.top, y);
      e.bottom = std::max(e.bottom, y);
      ++e.pixels;
    }
  }
  return e;
}

Extent Draw(int magnification, int x, int y, const std::string& text, int colour = 14) {
  plat::UseHeadlessBackend({});
  plat::OpenScreen();
  plat::SetDrawColour(colour);
  plat::SetStrokedTextSize(magnification);
  plat::DrawStrokedText(x, y, text);
  return LitExtent(colour);
}

// The title panel's texts as the title screen draws them from its corner:
// four copies one pixel apart for the face and four more 3 pixels right and
// down for the shadow.
struct TitleLine {
  const char* text;
  int magnification;
  int dx, dy;
};
constexpr TitleLine TitleLines[] = {
    {"Kelvarind", 9, 100, 10},
    {"Typing Tutor.", 9, 70, 40},
    {"Version 1.02", 7, 110, 90},
};

Extent DrawTitleLine(int x, int y, const TitleLine& line) {
  plat::UseHeadlessBackend({});
  plat::OpenScreen();
  plat::SetDrawColour(14);
  plat::SetStrokedTextSize(line.magnification);
  for (int shadow = 0; shadow <= 3; shadow += 3) {
    for (int i = 0; i < 4; ++i) plat::DrawStrokedText(x + line.dx + shadow + i, y + line.dy + shadow, line.text);
  }
  return LitExtent(14);
}

// Each line stays right of its x, below its y and inside the engraved frame
// (which ends at x + 338), and clears the next line; the last one clears the
// date line at y + 130.
TEST(StrokedText, TitleTextsFitTheirPanel) {
  constexpr int X = 140, Y = 125, FrameRight = X + 338, DateLine = Y + 130;
  for (size_t i = 0; i < std::size(TitleLines); ++i) {
    const TitleLine& line = TitleLines[i];
    const Extent e = DrawTitleLine(X, Y, line);
    ASSERT_GT(e.pixels, 0) << line.text;
    EXPECT_GE(e.left, X + line.dx) << line.text;
    EXPECT_GT(e.top, Y + line.dy) << line.text;
    EXPECT_LT(e.right, FrameRight) << line.text;
    const int next_top = i + 1 < std::size(TitleLines) ? DrawTitleLine(X, Y, TitleLines[i + 1]).top : DateLine;
    EXPECT_LT(e.bottom, next_top) << line.text;
    plat::SetStrokedTextSize(line.magnification);
    EXPECT_LE(e.right, X + line.dx + 6 + plat::StrokedTextWidth(line.text)) << line.text;
  }
}

TEST(StrokedText, TitleLooksRightAtNine) {
  const Extent e = Draw(9, 210, 165, "Typing Tutor.");
  plat::WritePng(std::string(KLTT_BINARY_DIR) + "/stroked_typing_tutor.png");
  // Capitals: T spans the cap height, about 24 pixels, from 4 units below the top.
  EXPECT_GE(e.top, 165 + 3);
  EXPECT_LE(e.top, 165 + 6);
  const Extent t = Draw(9, 210, 165, "T");
  EXPECT_NEAR(t.bottom - t.top + 1, 24, 1);
  // Descenders of y, p and g reach below the capitals' baseline.
  EXPECT_GT(e.bottom, t.bottom + 5);
}

TEST(StrokedText, WidthGrowsWithMagnificationAndIgnoresUnknownBytes) {
  plat::SetStrokedTextSize(7);
  const int at7 = plat::StrokedTextWidth("Version 1.02");
  plat::SetStrokedTextSize(9);
  const int at9 = plat::StrokedTextWidth("Version 1.02");
  EXPECT_LT(at7, at9);
  EXPECT_NEAR(at7 * 9, at9 * 7, 9 * 2);
  EXPECT_EQ(plat::StrokedTextWidth(""), 0);
  EXPECT_EQ(plat::StrokedTextWidth("A\xA1\n"), plat::StrokedTextWidth("A"));
  // Out-of-range sizes are brought into 1..10.
  plat::SetStrokedTextSize(99);
  const int at99 = plat::StrokedTextWidth("W");
  plat::SetStrokedTextSize(10);
  EXPECT_EQ(at99, plat::StrokedTextWidth("W"));
}

TEST(StrokedText, SpacesAdvanceWithoutDrawing) {
  EXPECT_EQ(Draw(9, 100, 100, "   ").pixels, 0);
  const Extent plain = Draw(9, 100, 100, "I");
  const Extent after_space = Draw(9, 100, 100, " I");
  plat::SetStrokedTextSize(9);
  EXPECT_EQ(after_space.left - plain.left, plat::StrokedTextWidth(" "));
}

}  // namespace
