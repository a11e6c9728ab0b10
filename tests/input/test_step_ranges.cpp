// Ranges of frame steps: joined into ascending ranges that never touch, and searched.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "input/step_ranges.h"

namespace zarvel {
namespace {

// Checks two functions that work as a pair: merged_step_ranges must turn a list of inclusive
// ranges in any order into ascending ones with at least one uncovered step between them, and
// contains_step looks a step up in a list of that form. The lookup test writes its merged list by
// hand, so a failure in the merge cannot hide or cause one there.
constexpr std::uint64_t kLargest = std::numeric_limits<std::uint64_t>::max();

TEST(StepRanges, OverlappingAndAdjacentRangesAreJoined) {
  struct Case {
    std::vector<StepRange> given;
    std::vector<StepRange> merged;
  };
  // The last two rows end at kLargest, where last + 1 would wrap to 0, so adjacency has to be
  // found without that sum going wrong.
  const Case cases[] = {
      {{}, {}},
      {{{5, 5}}, {{5, 5}}},
      {{{9, 9}, {3, 3}, {5, 7}, {5, 5}}, {{3, 3}, {5, 7}, {9, 9}}},
      {{{1, 3}, {4, 6}}, {{1, 6}}},                // adjacent
      {{{1, 3}, {5, 6}}, {{1, 3}, {5, 6}}},        // a gap of one step
      {{{10, 20}, {1, 30}, {25, 40}}, {{1, 40}}},  // one inside another, one overlapping
      {{{7, 7}, {7, 7}, {7, 7}}, {{7, 7}}},
      {{{kLargest - 1, kLargest}, {kLargest, kLargest}, {1, 1}},
       {{1, 1}, {kLargest - 1, kLargest}}},
      {{{kLargest, kLargest}, {kLargest - 1, kLargest - 1}}, {{kLargest - 1, kLargest}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(merged_step_ranges(c.given), c.merged) << "with " << c.given.size() << " ranges";
  }
}

TEST(StepRanges, ContainsOnlyTheCoveredSteps) {
  const std::vector<StepRange> merged = {{3, 3}, {5, 7}, {kLargest - 1, kLargest}};
  std::vector<std::uint64_t> found;
  for (std::uint64_t step = 0; step <= 9; ++step) {
    if (contains_step(merged, step)) found.push_back(step);
  }
  EXPECT_EQ(found, (std::vector<std::uint64_t>{3, 5, 6, 7}));
  EXPECT_FALSE(contains_step(merged, kLargest - 2));
  EXPECT_TRUE(contains_step(merged, kLargest - 1));
  EXPECT_TRUE(contains_step(merged, kLargest));
  EXPECT_FALSE(contains_step({}, 1));
}

}  // namespace
}  // namespace zarvel
