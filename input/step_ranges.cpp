// Sorting, joining and searching ranges of frame steps.
#include "input/step_ranges.h"

#include <algorithm>
#include <limits>

namespace zarvel {

std::vector<StepRange> merged_step_ranges(std::vector<StepRange> ranges) {
  std::sort(ranges.begin(), ranges.end(),
            [](const StepRange& a, const StepRange& b) { return a.first < b.first; });
  std::vector<StepRange> merged;
  merged.reserve(ranges.size());
  for (const StepRange& range : ranges) {
    // Adjacent means the next step after the last one; the largest value has none.
    if (!merged.empty() && (merged.back().last == std::numeric_limits<std::uint64_t>::max() ||
                            range.first <= merged.back().last + 1)) {
      merged.back().last = std::max(merged.back().last, range.last);
    } else {
      merged.push_back(range);
    }
  }
  merged.shrink_to_fit();
  return merged;
}

bool contains_step(std::span<const StepRange> merged, std::uint64_t step) {
  // The first range that starts after the step; only the one before it can hold the step.
  const auto after = std::upper_bound(
      merged.begin(), merged.end(), step,
      [](std::uint64_t value, const StepRange& range) { return value < range.first; });
  return after != merged.begin() && step <= std::prev(after)->last;
}

}  // namespace zarvel
