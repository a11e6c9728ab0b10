// The scene's set-up and its drawn frame: the set-up's draws in order, every bounce edge,
// slot order on overlap, the clear, the caption line and the title's counter.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "display/dx_draw.h"
#include "pixels/colors.h"
#include "platform/fake/fake_display.h"
#include "platform/fake/fake_events.h"
#include "scene/cos_table.h"
#include "scene/scene.h"
#include "tests/scene/scene_test_support.h"

namespace zarvel {
namespace {

using testing_support::fill_image_list;

struct SceneFixture : ::testing::Test {
  FakeDisplay display{PixelFormat::Xrgb8888};
  BlockTextRenderer text;
  TDXImageList images;
  TDXDraw draw{display, text, 96};
  SceneState scene;
  RandomGenerator random;

  void SetUp() override {
    fill_image_list(images);
    images.link(draw);
    draw.set_control_size(276, 90);
    draw.loaded();
  }
  void show() {
    draw.window_shown();
    ASSERT_TRUE(draw.CanDraw());
  }
};

TEST_F(SceneFixture, SetUpMakesFourDrawsASlotInOrderWithinTheControl) {
  set_up_scene(scene, images, draw, random, 12345);
  RandomGenerator replay(12345);
  for (const FistSlot& fist : scene.Fists) {
    const int x = replay.RandomBelow(276 - 32);
    const int y = replay.RandomBelow(90 - 32);
    const int dx = replay.RandomBelow(3) + 1;
    const int dy = replay.RandomBelow(3) + 1;
    EXPECT_EQ(fist, (FistSlot{x, y, dx, dy}));
    EXPECT_LE(fist.X, 243);
    EXPECT_LE(fist.Y, 57);
  }
  // Nothing else was drawn: the next draw is the 33rd.
  EXPECT_EQ(random.RandomBelow(1000000), replay.RandomBelow(1000000));
  EXPECT_EQ(scene.TitlePhase, 0);
  EXPECT_FALSE(draw.CanDraw()) << "set-up runs before the surface exists";
}

TEST_F(SceneFixture, SetUpPutsTheImageColourTableIntoBothSurfaceTables) {
  images.Items(0).picture.colors[3] = {10, 20, 30, 0};  // the title offers one more colour
  set_up_scene(scene, images, draw, random, 1);
  EXPECT_EQ(draw.ColorTable, images.ColorTable);
  EXPECT_EQ(draw.DefColorTable, images.ColorTable);
  EXPECT_EQ(images.ColorTable[255], (ColorTableEntry{255, 255, 255, 0}));
  EXPECT_EQ(images.ColorTable[8], (ColorTableEntry{10, 20, 30, 0}));
  EXPECT_EQ(draw.palette()[10], (Rgb{0, 0, 0})) << "entries past the offered colours are black";
}

// One slot moved alone on a W x H surface: where it ends, its new speed, and how many draws
// the bounce took.
struct BounceCase {
  int width;
  int height;
  FistSlot before;
  int expected_x;
  int dx_sign;  // the sign of DX afterwards; 0: DX unchanged
  int draws;    // by this slot; on a narrow surface every other slot bounces once as well
};

TEST_F(SceneFixture, BounceEdges) {
  const BounceCase cases[] = {
      {276, 90, {243, 10, 1, 1}, 244, 0, 0},   // exactly W - w: stays
      {276, 90, {244, 10, 1, 1}, 245, -1, 1},  // 245, 246, 247 bounce
      {276, 90, {244, 10, 2, 1}, 246, -1, 1},
      {276, 90, {244, 10, 3, 1}, 247, -1, 1},
      {276, 90, {0, 10, -1, 1}, -1, +1, 1},  // -1, -2, -3 bounce, X stays negative
      {276, 90, {0, 10, -3, 1}, -3, +1, 1},
      {276, 90, {1, 10, -1, 1}, 0, 0, 0},    // 0 is inside
      {20, 90, {-5, 10, -1, 1}, -6, -1, 2},  // narrower than the picture: both hold, ends negative
      {20, 90, {-12, 10, 1, 1}, -11, -1, 2},
      {20, 90, {-13, 10, 1, 1}, -12, +1, 1},  // exactly W - w = -12: only X < 0 holds
  };
  for (const BounceCase& c : cases) {
    FistSlots fists{};
    for (FistSlot& f : fists) f = {5, 5, 1, 1};  // the others stay well inside
    fists[0] = c.before;
    RandomGenerator generator(77);
    RandomGenerator replay(77);
    move_fists(fists, c.width, c.height, images, generator);
    EXPECT_EQ(fists[0].X, c.expected_x) << "from " << c.before.X << " on " << c.width;
    EXPECT_EQ(fists[0].Y, c.before.Y + c.before.DY);
    if (c.dx_sign == 0) {
      EXPECT_EQ(fists[0].DX, c.before.DX);
    } else {
      EXPECT_EQ(fists[0].DX > 0 ? 1 : -1, c.dx_sign);
      EXPECT_GE(std::abs(fists[0].DX), 1);
      EXPECT_LE(std::abs(fists[0].DX), 3);
    }
    const int others = c.width < 32 ? 7 : 0;
    for (int i = 0; i < c.draws + others; ++i) replay.RandomBelow(3);
    EXPECT_EQ(generator.RandomBelow(1 << 30), replay.RandomBelow(1 << 30))
        << c.draws << " draws expected from " << c.before.X;
  }
}

TEST_F(SceneFixture, VerticalEdgesBounceLikeTheHorizontalOnes) {
  FistSlots fists{};
  for (FistSlot& f : fists) f = {5, 5, 1, 1};
  fists[0] = {10, 57, 1, 1};  // to 58 = H - h: stays
  fists[1] = {10, 57, 1, 2};  // to 59: bounces
  fists[2] = {10, 1, 1, -3};  // to -2: bounces
  move_fists(fists, 276, 90, images, random);
  EXPECT_EQ(fists[0].DY, 1);
  EXPECT_LT(fists[1].DY, 0);
  EXPECT_EQ(fists[1].Y, 59);
  EXPECT_GT(fists[2].DY, 0);
  EXPECT_EQ(fists[2].Y, -2);
}

TEST_F(SceneFixture, AFistInsideIsBackInsideAfterAtMostThreeMoves) {
  RandomGenerator generator(9);
  for (int start = 240; start <= 243; ++start) {
    for (int speed = 1; speed <= 3; ++speed) {
      FistSlots fists{};
      for (FistSlot& f : fists) f = {5, 5, 1, 1};
      fists[0] = {start, 10, speed, 1};
      bool outside = false;
      int moves_outside = 0;
      for (int move = 0; move < 12; ++move) {
        move_fists(fists, 276, 90, images, generator);
        if (fists[0].X > 244 || fists[0].X < 0) {
          outside = true;
          ++moves_outside;
        } else if (outside) {
          break;
        }
      }
      EXPECT_LE(moves_outside, 3) << start << " " << speed;
    }
  }
}

TEST_F(SceneFixture, DrawnFrameClearsMovesDrawsWithLowerSlotsOnTopAndWritesTheCaption) {
  set_up_scene(scene, images, draw, random, 5);
  show();
  // Slots 1 and 2 overlap at the same place; the others far away.
  for (FistSlot& f : scene.Fists) f = {200, 40, 1, 1};
  scene.Fists[0] = {49, 9, 1, 1};   // slot 1, green, moves to (50, 10)
  scene.Fists[1] = {59, 19, 1, 1};  // slot 2, white, moves to (60, 20)
  const TitleFrame frame = draw_scene_frame(scene, draw, images, random);
  EXPECT_EQ(frame.phase, 0);
  EXPECT_EQ(frame.alpha, 237);
  EXPECT_EQ(scene.TitlePhase, 255);

  const Surface& back = display.last_presented;
  ASSERT_EQ(back.width(), 276);
  EXPECT_EQ(back.pixel(10, 5), 100u) << "the background is the raw value 100";
  EXPECT_EQ(back.pixel(70, 30), 0x00FF00u) << "slot 1 lies over slot 2";
  EXPECT_EQ(back.pixel(85, 45), 0xFFFFFFu) << "slot 2 where slot 1 does not reach";
  EXPECT_EQ(back.pixel(50, 10), 0x00FF00u);
  EXPECT_EQ(back.pixel(49, 10), 100u);
  // The caption's first cell starts at (0, 78) on a 90-row surface.
  EXPECT_EQ(back.pixel(0, 78), 0xFFFFFFu);
  EXPECT_EQ(back.pixel(0, 77), 100u);
  EXPECT_EQ(back.pixel(3, 78), 100u) << "the caption has no background";
  EXPECT_EQ(text.heights_asked.back(), 5) << "4 points at 96 pixels per inch";
  EXPECT_FALSE(draw.Canvas().holds_surface()) << "released before the present";
  EXPECT_EQ(display.presentations.size(), 1u);
}

TEST_F(SceneFixture, FistsAreCutAtTheEdgesAndTheirBlackPixelsNeverCover) {
  images.Items(1).picture.indices[0] = 0;  // a black pixel inside the green fist
  set_up_scene(scene, images, draw, random, 5);
  show();
  for (FistSlot& f : scene.Fists) f = {200, 40, 1, 1};
  scene.Fists[0] = {-2, -2, -1, -1};                // moves to (-3, -3)
  scene.Fists[1] = {-4, -4, 1, 1};                  // white, under it, at (-3, -3)
  images.Items(1).picture.indices[3 * 32 + 3] = 0;  // the pixel that lands at (0, 0)
  images.Items(1).make_drawable(draw.surface_format(), draw.palette());
  draw_scene_frame(scene, draw, images, random);
  const Surface& back = display.last_presented;
  EXPECT_EQ(back.pixel(0, 0), 0xFFFFFFu) << "green's black pixel shows the white fist beneath";
  EXPECT_EQ(back.pixel(1, 0), 0x00FF00u);
  EXPECT_EQ(back.pixel(28, 28), 0x00FF00u);
  EXPECT_EQ(back.pixel(29, 29), 100u) << "32 - 3 columns remain";
  EXPECT_LT(scene.Fists[0].X, 0) << "X stays where the move put it";
  EXPECT_GT(scene.Fists[0].DX, 0);
}

TEST_F(SceneFixture, ClearWritesTheRawValueInEveryFormat) {
  for (PixelFormat format : kAllPixelFormats) {
    FakeDisplay formatted(format);
    TDXDraw surface(formatted, text, 96);
    TDXImageList list;
    fill_image_list(list);
    list.link(surface);
    surface.set_control_size(276, 90);
    surface.loaded();
    SceneState state;
    set_up_scene(state, list, surface, random, 1);
    surface.window_shown();
    for (FistSlot& f : state.Fists) f = {200, 40, 1, 1};
    draw_scene_frame(state, surface, list, random);
    EXPECT_EQ(formatted.last_presented.pixel(5, 5), 100u) << traits(format).name;
    const Rgb white = displayed_color(format, formatted.last_presented.palette(),
                                      formatted.last_presented.pixel(0, 78));
    EXPECT_EQ(white, clWhite) << traits(format).name;
  }
}

TEST_F(SceneFixture, LimitsAndTitlePlaceFollowTheBackSurfaceOfEachFrame) {
  set_up_scene(scene, images, draw, random, 5);
  show();
  draw.set_control_size(100, 40);
  for (FistSlot& f : scene.Fists) f = {90, 30, 1, 1};  // placed beyond the new limits
  draw_scene_frame(scene, draw, images, random);
  for (const FistSlot& f : scene.Fists) {
    EXPECT_LT(f.DX, 0);
    EXPECT_LT(f.DY, 0);
  }
  EXPECT_EQ(display.last_presented.width(), 100);
  EXPECT_EQ(display.last_presented.pixel(0, 28), 0xFFFFFFu) << "caption at H - 12";
}

TEST(CosTable, AlphaAtTheFadesTurningPoints) {
  struct Case {
    std::uint8_t phase;
    int alpha;
  };
  for (const Case c :
       {Case{0, 237}, Case{255, 236}, Case{64, 127}, Case{128, 17}, Case{192, 127}}) {
    EXPECT_EQ(title_alpha(c.phase), c.alpha) << int{c.phase};
  }
  // With plain double arithmetic entry 192 would give 126: the table is extended precision.
  EXPECT_GT(CosTable[192], 0.0);
  EXPECT_LT(CosTable[192], 1e-18);
  EXPECT_EQ(CosTable[0], 1.0);
  EXPECT_EQ(CosTable[128], -1.0);
  for (int p = 0; p < 256; ++p) {
    EXPECT_GE(title_alpha(static_cast<std::uint8_t>(p)), 17);
    EXPECT_LE(title_alpha(static_cast<std::uint8_t>(p)), 237);
  }
}

// The tables are written out; where long double is x87's extended precision they are what the
// original's computation gives, every bit of every entry.
TEST(CosTable, IsTheExtendedPrecisionComputation) {
  if (std::numeric_limits<long double>::digits != 64) {
    GTEST_SKIP() << "long double is not x87's extended precision here";
  }
  constexpr long double kPi = 3.141592653589793238462643383279502884L;
  for (int i = 0; i < 256; ++i) {
    const long double angle = static_cast<long double>(i) * (1.0L / 256.0L) * 2.0L * kPi;
    const double cosine = static_cast<double>(std::cos(angle));
    EXPECT_EQ(CosTable[static_cast<std::size_t>(i)], cosine) << i;
    const auto alpha = static_cast<int>(static_cast<long double>(cosine) * 110.0L + 127.0L);
    EXPECT_EQ(title_alpha(static_cast<std::uint8_t>(i)), alpha) << i;
  }
}

}  // namespace
}  // namespace zarvel
