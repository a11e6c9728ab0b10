// Nearest-neighbour blow-up of a row, its loop picked once per call by the pixel size.
#include "pixels/scaling.h"

#include <algorithm>

#include "pixels/surface.h"

namespace zarvel {
namespace {

template <int kBytes>
void repeat(std::uint32_t value, int columns, std::byte*& to) {
  for (int i = 0; i < columns; ++i, to += kBytes) store_pixel<kBytes>(to, value);
}

template <int kBytes>
void blow_up(const std::byte* from, int factor, int first, int count, std::byte* to) {
  const std::byte* pixel = from + static_cast<std::ptrdiff_t>(first / factor) * kBytes;
  // The first block may be cut on its left...
  if (const int cut = first % factor; cut != 0) {
    const int columns = std::min(factor - cut, count);
    repeat<kBytes>(load_pixel<kBytes>(pixel), columns, to);
    count -= columns;
    pixel += kBytes;
  }
  // ...the whole blocks...
  for (; count >= factor; count -= factor, pixel += kBytes) {
    repeat<kBytes>(load_pixel<kBytes>(pixel), factor, to);
  }
  // ...and the last one on its right.
  if (count > 0) repeat<kBytes>(load_pixel<kBytes>(pixel), count, to);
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
