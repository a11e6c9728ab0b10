// The run time's single pseudo-random generator behind RandomBelow. Seeded once at scene
// set-up; every draw of the program comes from it, in the order the frame step makes them.
#pragma once

#include <cstdint>
#include <random>

namespace zarvel {

class RandomGenerator {
 public:
  explicit RandomGenerator(std::uint32_t seed = 0) : engine_(seed) {}

  void seed(std::uint32_t seed) { engine_.seed(seed); }

  // A uniformly distributed integer from 0 to n - 1; 0 for n of 0 or less.
  std::int32_t RandomBelow(std::int32_t n);

 private:
  // The Mersenne Twister's output is fixed by the C++ standard, so a seed gives the same
  // sequence with every compiler and library.
  std::mt19937 engine_;
};

// The default seed: milliseconds since midnight, UTC.
std::uint32_t milliseconds_since_midnight_utc();

}  // namespace zarvel
