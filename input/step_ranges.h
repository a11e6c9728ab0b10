// Frame steps as a sorted list of inclusive ranges: what --press lists, kept in memory that
// grows with the number of items written, never with the number of steps they cover.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace zarvel {

struct StepRange {
  std::uint64_t first = 0;
  std::uint64_t last = 0;  // inclusive; at least `first`
  friend constexpr bool operator==(const StepRange&, const StepRange&) = default;
};

// The same steps as the given ranges, in ascending order, overlapping and adjacent ranges
// joined into one, so that no two ranges touch.
std::vector<StepRange> merged_step_ranges(std::vector<StepRange> ranges);

// Whether the step lies in one of `merged` (as made by merged_step_ranges): a binary search,
// without allocation, for the frame step.
bool contains_step(std::span<const StepRange> merged, std::uint64_t step);

}  // namespace zarvel
