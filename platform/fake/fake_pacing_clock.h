// A pacing clock for tests: time moves when a test advances it (a frame's work, a device's
// present) and when the pacer sleeps; every sleep is counted.
#pragma once

#include <cstdint>

#include "platform/refresh_pacer.h"

namespace zarvel {

class FakePacingClock final : public PacingClock {
 public:
  std::uint64_t microseconds() const override { return now_; }
  void sleep_until(std::uint64_t microseconds) override {
    ++sleeps;
    if (microseconds > now_) now_ = microseconds;
  }
  void advance(std::uint64_t microseconds) { now_ += microseconds; }

  int sleeps = 0;

 private:
  std::uint64_t now_ = 1'000'000;
};

}  // namespace zarvel
