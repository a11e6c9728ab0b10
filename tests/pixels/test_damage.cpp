// The damage list: clipped to its surface, overlapping rectangles merged where it pays, whole
// when full.
#include "pixels/damage.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <random>
#include <span>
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
      {{-5, -5, 10, 10}, {{0, 0, 5, 5}}},            // clipped
      {{200, 0, 10, 10}, {{0, 0, 5, 5}}},            // outside: nothing
      {{3, 3, 0, 9}, {{0, 0, 5, 5}}},                // empty: nothing
      {{5, 0, 5, 5}, {{0, 0, 5, 5}, {5, 0, 5, 5}}},  // touching is not overlapping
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

// How many of `rects` hold each pixel of a width x height area.
std::vector<int> coverage(const std::vector<Rect>& rects, int width, int height) {
  std::vector<int> count(static_cast<std::size_t>(width * height), 0);
  for (const Rect& r : rects) {
    for (int y = r.top; y < r.top + r.height; ++y) {
      for (int x = r.left; x < r.left + r.width; ++x)
        ++count[static_cast<std::size_t>(y * width + x)];
    }
  }
  return count;
}

TEST(DisjointCover, HoldsEveryChangedPixelOnce) {
  // Two overlapping rectangles: three bands, the middle one a single run.
  {
    const std::vector<Rect> in{{0, 0, 10, 4}, {5, 2, 10, 4}};
    std::array<Rect, kMostDisjointParts> out{};
    const std::optional<std::size_t> count = disjoint_cover(in, out);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(std::vector<Rect>(out.begin(), out.begin() + 3),
              (std::vector<Rect>{{0, 0, 10, 2}, {0, 2, 15, 2}, {5, 4, 10, 2}}));
  }
  // Random lists of every length: the same pixels, each in one part.
  std::mt19937 engine(7);
  constexpr int kWidth = 60;
  constexpr int kHeight = 40;
  for (int round = 0; round < 2000; ++round) {
    std::vector<Rect> in(engine() % (Damage::kCapacity + 1));
    for (Rect& r : in) {
      const int left = static_cast<int>(engine() % kWidth);
      const int top = static_cast<int>(engine() % kHeight);
      r = {left, top, static_cast<int>(engine() % static_cast<unsigned>(kWidth - left + 1)),
           static_cast<int>(engine() % static_cast<unsigned>(kHeight - top + 1))};
    }
    std::array<Rect, 600> out{};
    const std::optional<std::size_t> count = disjoint_cover(in, out);
    ASSERT_TRUE(count.has_value());
    const std::vector<Rect> parts(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(*count));
    std::vector<int> wanted = coverage(in, kWidth, kHeight);
    for (int& c : wanted) c = c > 0 ? 1 : 0;
    ASSERT_EQ(coverage(parts, kWidth, kHeight), wanted) << "round " << round;
    for (const Rect& part : parts) ASSERT_FALSE(is_empty(part));
    // Too little room: nothing, so that the caller keeps the list it has.
    if (*count > 0) {
      EXPECT_FALSE(disjoint_cover(in, std::span<Rect>(out.data(), *count - 1)).has_value());
    }
  }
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
