// A millisecond clock that moves only when a test advances it.
#pragma once

#include "platform/clock.h"

namespace zarvel {

class FakeClock final : public MillisecondClock {
 public:
  explicit FakeClock(std::uint32_t start = 0) : now_(start) {}
  std::uint32_t now() const override { return now_; }
  void advance(std::uint32_t milliseconds) { now_ += milliseconds; }
  void set(std::uint32_t milliseconds) { now_ = milliseconds; }

 private:
  std::uint32_t now_;
};

}  // namespace zarvel
