// The system clock behind the frame timer.
#include "platform/clock.h"

#include <chrono>

namespace zarvel {

std::uint32_t SystemClock::now() const {
  const auto since_boot = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(since_boot).count());
}

}  // namespace zarvel
