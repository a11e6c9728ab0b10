// Nearest-neighbour blow-up of a row, its loop picked once per call by the pixel size.
#include "pixels/scaling.h"

#include <algorithm>

#include "pixels/surface.h"

namespace zarvel {
namespace {

template <int kBytes>
void blow_up(const std::byte* from, int factor, int first, int count, std::byte* to) {
  const std::byte* pixel = from + static_cast<std::ptrdiff_t>(first / factor) * kBytes;
  // The first block may be cut on its left, the last on its right.
  int run = factor - first % factor;
  while (count > 0) {
    const int columns = std::min(run, count);
    const std::uint32_t value = load_pixel<kBytes>(pixel);
    for (int i = 0; i < columns; ++i, to += kBytes) store_pixel<kBytes>(to, value);
    count -= columns;
    pixel += kBytes;
    run = factor;
  }
}

}  // namespace

void blow_up_row(const std::byte* from, int bytes_per_pixel, int factor, int first, int count,
                 std::byte* to) {
  switch (bytes_per_pixel) {
    case 1:
      return blow_up<1>(from, factor, first, count, to);
    case 2:
      return blow_up<2>(from, factor, first, count, to);
    case 3:
      return blow_up<3>(from, factor, first, count, to);
    default:
      return blow_up<4>(from, factor, first, count, to);
  }
}

}  // namespace zarvel
