// The millisecond clock the frame timer reads: unsigned 32 bits that wrap after about 49.7 days,
// so every use takes differences, never compares absolute values.
#pragma once

#include <cstdint>

namespace zarvel {

class MillisecondClock {
 public:
  virtual ~MillisecondClock() = default;
  virtual std::uint32_t now() const = 0;
};

// The system's monotonic clock in milliseconds, truncated to 32 bits.
class SystemClock final : public MillisecondClock {
 public:
  std::uint32_t now() const override;
};

}  // namespace zarvel
