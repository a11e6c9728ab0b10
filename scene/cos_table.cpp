// The cosine table and the title's alpha, both in x87 extended precision (long double).
#include "scene/cos_table.h"

#include <cmath>

namespace zarvel {
namespace {

std::array<double, 256> build_cos_table() {
  constexpr long double kPi = 3.141592653589793238462643383279502884L;
  std::array<double, 256> table{};
  for (int i = 0; i < 256; ++i) {
    const long double angle = static_cast<long double>(i) * (1.0L / 256.0L) * 2.0L * kPi;
    table[static_cast<std::size_t>(i)] = static_cast<double>(std::cos(angle));
  }
  return table;
}

}  // namespace

const std::array<double, 256> CosTable = build_cos_table();

int title_alpha(std::uint8_t phase) {
  const long double value = static_cast<long double>(CosTable[phase]) * 110.0L + 127.0L;
  return static_cast<int>(value);
}

}  // namespace zarvel
