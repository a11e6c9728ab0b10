// The window's scale rules: auto for the screen, the surface a client area holds, the
// fullscreen factor and its centring, and the steps of Ctrl+= and Ctrl+-.
#include <gtest/gtest.h>

#include "platform/window_scale.h"

namespace zarvel {
namespace {

TEST(WindowScale, AutoFitsTheStoredOuterWidthInAQuarterOfTheScreen) {
  struct Case {
    int screen_width;
    int scale;
  };
  const Case cases[] = {{0, 1},    {800, 1},    {1280, 1},   {1920, 1}, {2272, 2},
                        {2560, 2}, {3407, 2},   {3408, 3},   {3840, 3}, {5120, 4},
                        {7680, 6}, {15360, 13}, {200000, 16}};
  for (const Case& c : cases) {
    EXPECT_EQ(automatic_scale(284, c.screen_width), c.scale) << c.screen_width;
  }
  EXPECT_EQ(automatic_scale(0, 3840), 1);
}

TEST(WindowScale, TheSurfaceIsTheClientAreaDividedAndAtLeastOnePixel) {
  EXPECT_EQ(surface_side(846, 3), 282);
  EXPECT_EQ(surface_side(848, 3), 282);  // truncated
  EXPECT_EQ(surface_side(2, 3), 1);
  EXPECT_EQ(surface_side(0, 1), 1);
  EXPECT_EQ(surface_side(500, 0), 500);
}

TEST(WindowScale, FullscreenTakesTheLargestFactorThatFitsCentred) {
  EXPECT_EQ(fitting_scale(282, 92, 1280, 800), 4);
  EXPECT_EQ(fitting_scale(282, 92, 3840, 2160), 13);
  EXPECT_EQ(fitting_scale(100, 400, 3840, 2160), 5);  // the height decides
  EXPECT_EQ(fitting_scale(2000, 92, 1280, 800), 1);   // larger than the screen: cut
  EXPECT_EQ(fitting_scale(0, 0, 1280, 800), 800);
  EXPECT_EQ(centred(1280, 4 * 282), 76);
  EXPECT_EQ(centred(800, 4 * 92), 216);
  EXPECT_EQ(centred(1280, 2000), -360);
}

TEST(WindowScale, StepsStayWithinTheBoundsAndTheScreen) {
  const int big = 100000;
  EXPECT_EQ(stepped_scale(1, +1, 282, 92, big, big), 2);
  EXPECT_EQ(stepped_scale(2, -1, 282, 92, big, big), 1);
  EXPECT_EQ(stepped_scale(1, -1, 282, 92, big, big), 1);
  EXPECT_EQ(stepped_scale(16, +1, 10, 10, big, big), 16);
  EXPECT_EQ(stepped_scale(15, +1, 10, 10, big, big), 16);
  EXPECT_EQ(stepped_scale(2, +1, 6000, 92, big, big), 2);  // 18000 is past the largest client
  EXPECT_EQ(stepped_scale(4, +1, 282, 92, 1278, 775), 4);  // 1410 does not fit the screen
  EXPECT_EQ(stepped_scale(4, +1, 282, 92, 1410, 775), 5);
  EXPECT_EQ(stepped_scale(9, -1, 282, 92, 10, 10), 8);  // shrinking never asks for room
  EXPECT_EQ(stepped_scale(7, -6, 282, 92, 10, 10), 1);  // Ctrl+0 from 7, on any screen
}

}  // namespace
}  // namespace zarvel
