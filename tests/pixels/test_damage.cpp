// The damage list: clipped to its surface, overlapping rectangles merged where it pays, whole
// when full.
#include "pixels/damage.h"

#include <gtest/gtest.h>

#include <vector>

namespace zarvel {
namespace {

std::vector<Rect> rects_of(const Damage& damage) {
  return {damage.rects().begin(), damage.rects().end()};
}

TEST(Damage, StartsWholeAndAddsClippedMergedRectangles) {
  Damage damage;
  damage.set_bounds(100, 50);
  EXPECT_TRUE(damage.whole());
  EXPECT_EQ(rects_of(damage), (std::vector<Rect>{{0, 0, 100, 50}}));
  damage.clear();
  EXPECT_TRUE(damage.empty());
  struct Case {
    Rect added;
    std::vector<Rect> after;
  };
  const Case cases[] = {
      {{-5, -5, 10, 10}, {{0, 0, 5, 5}}},                      // clipped
      {{200, 0, 10, 10}, {{0, 0, 5, 5}}},                      // outside: nothing
      {{3, 3, 0, 9}, {{0, 0, 5, 5}}},                          // empty: nothing
      {{5, 0, 5, 5}, {{0, 0, 5, 5}, {5, 0, 5, 5}}},            // touching is not overlapping
      // A small overlap whose bounding box costs more than both: kept apart.
      {{4, 4, 2, 2}, {{0, 0, 5, 5}, {5, 0, 5, 5}, {4, 4, 2, 2}}},
      // A place moved by a pixel: one box, then worth merging with the others too.
      {{1, 1, 5, 5}, {{0, 0, 10, 6}}},
      {{90, 40, 20, 20}, {{0, 0, 10, 6}, {90, 40, 10, 10}}},  // clipped at the far corner
  };
  for (const Case& c : cases) {
    damage.add(c.added);
    EXPECT_EQ(rects_of(damage), c.after) << c.added.left << "," << c.added.top;
  }
}

TEST(Damage, TurnsWholeWhenItHoldsTooManyAndAgainOnANewSize) {
  Damage damage;
  damage.set_bounds(1000, 10);
  damage.clear();
  for (std::size_t i = 0; i < Damage::kCapacity; ++i) {
    damage.add({static_cast<int>(i) * 10, 0, 5, 5});
  }
  EXPECT_FALSE(damage.whole());
  EXPECT_EQ(damage.rects().size(), Damage::kCapacity);
  damage.add({995, 0, 5, 5});
  EXPECT_TRUE(damage.whole());
  EXPECT_EQ(rects_of(damage), (std::vector<Rect>{{0, 0, 1000, 10}}));
  damage.clear();
  damage.add({1, 1, 1, 1});
  damage.set_bounds(1000, 10);
  EXPECT_FALSE(damage.whole()) << "the same size keeps the list";
  damage.set_bounds(20, 20);
  EXPECT_TRUE(damage.whole());
}

TEST(Surface, FillRectWritesOnlyInsideTheClippedRectangle) {
  for (PixelFormat format : kAllPixelFormats) {
    Surface surface(7, 5, format);
    surface.fill(3);
    surface.fill_rect({5, -1, 4, 3}, 100);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 7; ++x) {
        const bool inside = x >= 5 && y < 2;
        EXPECT_EQ(surface.pixel(x, y), inside ? 100u : 3u) << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace zarvel
