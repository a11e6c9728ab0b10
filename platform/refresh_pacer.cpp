// The refresh wait and the test of whether a device's presents block.
#include "platform/refresh_pacer.h"

#include <algorithm>
#include <bit>

namespace zarvel {

int RefreshPacer::blocked_presents() const { return std::popcount(blocked_history_); }

void RefreshPacer::before_present(int refresh_hz, DevicePacing device) {
  period_ = 1'000'000 / static_cast<std::uint64_t>(refresh_hz > 0 ? refresh_hz : kDefaultRefreshHz);
  device_claims_ = device == DevicePacing::Claimed;
  const std::uint64_t now = clock_.microseconds();
  if (!trusts_device() && next_refresh_ > now) clock_.sleep_until(next_refresh_);
  // The next refresh is one period after this present, which is either on the grid (after a
  // wait) or now (late, first, or after a pause): frames slower than the display are shown as
  // soon as they are done, not held for the refresh after.
  next_refresh_ = std::max(now, next_refresh_) + period_;
  present_started_ = clock_.microseconds();
}

void RefreshPacer::after_present() {
  const std::uint64_t took = clock_.microseconds() - present_started_;
  const bool blocked = took >= period_ / 4;
  blocked_history_ = static_cast<std::uint8_t>((blocked_history_ << 1) | (blocked ? 1 : 0));
}

}  // namespace zarvel
