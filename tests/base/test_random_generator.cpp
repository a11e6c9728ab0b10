// RandomBelow: in range, uniform, repeatable from a seed, and 0 for n of 0 or less.
#include <gtest/gtest.h>

#include <array>

#include "base/random_generator.h"

namespace zarvel {
namespace {

TEST(RandomGenerator, GivesZeroForNoRange) {
  RandomGenerator random(1);
  for (std::int32_t n : {0, -1, -1000, INT32_MIN}) EXPECT_EQ(random.RandomBelow(n), 0) << n;
  EXPECT_EQ(random.RandomBelow(1), 0);
}

TEST(RandomGenerator, StaysInRangeAndIsUniform) {
  RandomGenerator random(2024);
  std::array<int, 3> counts{};
  constexpr int kDraws = 300000;
  for (int i = 0; i < kDraws; ++i) {
    const std::int32_t value = random.RandomBelow(3);
    ASSERT_GE(value, 0);
    ASSERT_LT(value, 3);
    ++counts[static_cast<std::size_t>(value)];
  }
  for (int count : counts) EXPECT_NEAR(count, kDraws / 3, kDraws / 100);
  for (int i = 0; i < 1000; ++i) {
    const std::int32_t value = random.RandomBelow(INT32_MAX);
    ASSERT_GE(value, 0);
  }
}

TEST(RandomGenerator, TheSameSeedGivesTheSameSequence) {
  RandomGenerator first(77);
  RandomGenerator second(5);
  second.seed(77);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(first.RandomBelow(244), second.RandomBelow(244));
  // The Mersenne Twister's first output for seed 5489 is fixed by the C++ standard; the
  // multiply-and-shift maps it the same way on every platform.
  RandomGenerator standard(5489);
  EXPECT_EQ(standard.RandomBelow(1 << 30),
            static_cast<std::int32_t>((std::uint64_t{3499211612u} << 30) >> 32));
}

TEST(RandomGenerator, TimeOfDaySeedIsWithinADay) {
  EXPECT_LT(milliseconds_since_midnight_utc(), 24u * 60 * 60 * 1000);
}

}  // namespace
}  // namespace zarvel
