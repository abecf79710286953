// The drawing primitives every widget is built from.
#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "tests/support/support.h"

namespace {

using testsupport::CountColour;
using testsupport::Dump;
using testsupport::Pixel;

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::UseHeadlessBackend({});
    plat::OpenScreen();
  }
};

TEST_F(ScreenTest, OpensBlackWithWhiteDrawingAndSolidLines) {
  EXPECT_EQ(CountColour(0, 0, 639, 479, 0), 640 * 480);
  EXPECT_EQ(plat::GetDrawColour(), 15);
  EXPECT_EQ(plat::MaxX(), 639);
  EXPECT_EQ(plat::MaxY(), 479);
}

TEST_F(ScreenTest, PatternBitZeroIsTheLeftmostPixelAndRepeatsEvery16) {
  struct Case {
    int x1, x2;                          // drawn from x1 to x2 on row 10
  } cases[] = {{100, 131}, {131, 100}};  // right-to-left calls draw left to right too
  for (const Case& c : cases) {
    plat::OpenScreen();
    plat::SetDrawColour(14);
    plat::SetLinePattern(0x0005);  // pixels 0 and 2 of each 16
    plat::Line(c.x1, 10, c.x2, 10);
    EXPECT_EQ(Dump(100, 10, 131, 10), "e0e0000000000000e0e0000000000000\n");
  }
  plat::SetSolidLine();
  plat::Line(0, 20, 5, 20);
  EXPECT_EQ(Dump(0, 20, 6, 20), "eeeeee0\n");
}

TEST_F(ScreenTest, BarAndRectangleAreInclusiveAndClipped) {
  plat::SetFillColour(4);
  plat::Bar(630, 470, 700, 500);
  EXPECT_EQ(CountColour(0, 0, 639, 479, 4), 10 * 10);
  plat::SetDrawColour(2);
  plat::Rectangle(-5, -5, 3, 3);
  EXPECT_EQ(Dump(0, 0, 4, 4), "00020\n00020\n00020\n22220\n00000\n");
  plat::PutPixel(640, 0, 9);
  plat::PutPixel(-1, 479, 9);
  EXPECT_EQ(CountColour(0, 0, 639, 479, 9), 0);
  EXPECT_EQ(plat::GetPixel(-1, 0), 0);
}

TEST_F(ScreenTest, PolygonIsFilledAndOutlinedOnItsEdgePixels) {
  // The light bevel of a panel with a two-pixel edge: the outline lies on
  // the edges, the fill only between them, nothing outside the corners.
  plat::SetFillColour(7);
  plat::Bar(0, 0, 20, 20);
  plat::SetDrawColour(0);
  plat::SetFillColour(15);
  const plat::Point light[6] = {{2, 2}, {12, 2}, {10, 4}, {4, 4}, {4, 8}, {2, 10}};
  plat::FillPolygon(light, 6);
  EXPECT_EQ(Dump(0, 0, 14, 12),
            "777777777777777\n"
            "777777777777777\n"
            "770000000000077\n"
            "770ffffffff0777\n"
            "770f00000007777\n"
            "770f07777777777\n"
            "770f07777777777\n"
            "770f07777777777\n"
            "770f07777777777\n"
            "770077777777777\n"
            "770777777777777\n"
            "777777777777777\n"
            "777777777777777\n");
}

TEST_F(ScreenTest, FullPieSliceIsAFilledDiscWithItsRadiusDrawn) {
  plat::SetDrawColour(0);
  plat::SetFillColour(14);
  plat::OpenScreen();
  plat::SetDrawColour(0);
  plat::SetFillColour(14);
  plat::PieSlice(50, 50, 0, 360, 10);
  EXPECT_EQ(Pixel(50, 50), 0);   // the centre is on the radius line
  EXPECT_EQ(Pixel(60, 50), 0);   // the rim at 3 o'clock
  EXPECT_EQ(Pixel(50, 40), 0);   // the rim at 12
  EXPECT_EQ(Pixel(50, 45), 14);  // inside
  EXPECT_EQ(Pixel(55, 50), 0);   // the radius towards 0 degrees
  EXPECT_EQ(Pixel(50, 61), 0) << "nothing below the rim";
  EXPECT_EQ(Pixel(50, 60), 0);
  // Symmetric disc: as many filled pixels above the radius as below.
  EXPECT_EQ(CountColour(38, 38, 62, 49, 14), CountColour(38, 51, 62, 62, 14));
}

TEST_F(ScreenTest, ArcKeepsToItsAngles) {
  plat::SetDrawColour(12);
  plat::Arc(100, 100, 225, 320, 6);  // a mouth: the lower part only
  EXPECT_GT(CountColour(90, 101, 110, 110, 12), 0);
  EXPECT_EQ(CountColour(90, 90, 110, 99, 12), 0);
  EXPECT_EQ(Pixel(100, 106), 12);  // straight down, 270 degrees
}

TEST_F(ScreenTest, SavedImageComesBackExactlyAndIsFreed) {
  for (int i = 0; i < 40; ++i) plat::PutPixel(10 + i, 20 + i % 7, i % 16);
  const std::string before = Dump(0, 0, 80, 40);
  plat::SavedImage saved;
  EXPECT_EQ(plat::ImageSize(5, 15, 60, 35), 4u + 56u * 21u);
  plat::GetImage(5, 15, 60, 35, saved);
  plat::SetFillColour(3);
  plat::Bar(5, 15, 60, 35);
  plat::PutImage(5, 15, saved);
  plat::FreeImage(saved);
  EXPECT_TRUE(saved.pixels.empty());
  EXPECT_EQ(Dump(0, 0, 80, 40), before);
}

TEST_F(ScreenTest, PngKeepsColourIndices) {
  for (int c = 0; c < 16; ++c) {
    plat::SetFillColour(c);
    plat::Bar(c * 40, 0, c * 40 + 39, 479);
  }
  testsupport::TempDir dir(false);
  ASSERT_TRUE(plat::WritePng("s.png"));
  std::vector<uint8_t> back;
  ASSERT_TRUE(plat::ReadPng("s.png", back));
  EXPECT_TRUE(std::equal(back.begin(), back.end(), plat::ScreenPixels()));
}

}  // namespace
