// Integer scaling, nearest neighbour: every pixel shown as a factor x factor block, never
// blurred. The window's framebuffer, the screenshot and the recording blow frames up with it.
#pragma once

#include <algorithm>
#include <cstddef>

namespace zarvel {

// The largest factor a window shows its surface pixels at (--scale, Ctrl+=); a fullscreen
// window may show a small surface larger still.
inline constexpr int kLargestScale = 16;
// The largest side of a picture blown up for saving: the most a GIF can hold.
inline constexpr int kLargestScaledSide = 65535;

// `scale` kept from 1 up to the largest factor that keeps a picture of this size within
// kLargestScaledSide either way.
constexpr int bounded_scale(int scale, int width, int height) {
  const int largest = std::max(kLargestScaledSide / std::max({width, height, 1}), 1);
  return std::clamp(scale, 1, largest);
}

// Columns [first, first + count) of a row blown up `factor` times, written from `to` on:
// column c shows pixel c / factor of `from`. Pixels are `bytes_per_pixel` (1 to 4) bytes each.
// `first` is at least 0 and `factor` at least 1; `from` holds every pixel the columns reach.
void blow_up_row(const std::byte* from, int bytes_per_pixel, int factor, int first, int count,
                 std::byte* to);

}  // namespace zarvel
