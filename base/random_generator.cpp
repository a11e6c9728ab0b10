// RandomBelow by multiply-and-reject (exactly uniform for every n) over the Mersenne Twister.
#include "base/random_generator.h"

#include <chrono>

namespace zarvel {

std::int32_t RandomGenerator::RandomBelow(std::int32_t n) {
  if (n <= 0) return 0;
  const auto range = static_cast<std::uint32_t>(n);
  std::uint64_t product = std::uint64_t{engine_()} * range;
  auto low = static_cast<std::uint32_t>(product);
  if (low < range) {
    // Reject the few products that would make some results one draw more likely.
    const std::uint32_t threshold = (0u - range) % range;
    while (low < threshold) {
      product = std::uint64_t{engine_()} * range;
      low = static_cast<std::uint32_t>(product);
    }
  }
  return static_cast<std::int32_t>(product >> 32);
}

std::uint32_t milliseconds_since_midnight_utc() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const auto since_midnight = now - floor<days>(now);
  return static_cast<std::uint32_t>(duration_cast<milliseconds>(since_midnight).count());
}

}  // namespace zarvel
