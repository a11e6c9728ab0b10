// What the fuzzers of the picture writers make of their bytes: small numbers read from the
// front, surfaces of any pixel format and size whose palette and pixels repeat the bytes that
// follow, the colours a surface shows at a scale, and a temporary file of this process.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "pixels/pixel_format.h"
#include "pixels/surface.h"

namespace zarvel::fuzzing {

class WriterInput {
 public:
  WriterInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  // The next byte; 0 once all are read.
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  // A number from 0 up to `count` - 1 (`count` from 1 to 256).
  int below(int count) { return byte() % count; }
  std::uint32_t word() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | byte();
    return value;
  }

  // A surface of up to `largest_side` pixels a side (0 included): its format, its size, then
  // either a run of 1 to 128 bytes repeated over its palette and its pixels (a short run gives
  // few colours, a long one more), or bytes of a pseudo-random sequence from a seed (as many
  // colours as the format and the size allow).
  Surface surface(int largest_side) {
    const PixelFormat format = kAllPixelFormats[static_cast<std::size_t>(
        below(static_cast<int>(kAllPixelFormats.size())))];
    const int width = below(largest_side + 1);
    const int height = below(largest_side + 1);
    Surface result(width, height, format);
    const std::uint8_t kind = byte();
    std::vector<std::uint8_t> run((kind & 0x7F) + 1u);
    for (std::uint8_t& value : run) value = byte();
    std::uint32_t state = word() | 1;  // xorshift32 never leaves 0, nor reaches it
    std::size_t next = 0;
    const auto value = [&]() -> std::uint8_t {
      if ((kind & 0x80) == 0) return run[next++ % run.size()];
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      return static_cast<std::uint8_t>(state >> 24);
    };
    for (Rgb& color : result.palette()) color = {value(), value(), value()};
    for (std::byte& pixel : result.bytes()) pixel = static_cast<std::byte>(value());
    return result;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// The colours of `surface` shown at `scale` in a picture of `width` x `height` pixels from its
// top-left corner: cut off where it is larger, black where it is smaller. Row by row.
inline std::vector<Rgb> shown_colors(const Surface& surface, int scale, int width, int height) {
  std::vector<Rgb> colors(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < std::min(height, surface.height() * scale); ++y) {
    for (int x = 0; x < std::min(width, surface.width() * scale); ++x) {
      colors[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
             static_cast<std::size_t>(x)] =
          displayed_color(surface.format(), surface.palette(), surface.pixel(x / scale, y / scale));
    }
  }
  return colors;
}

// A file of this process in the temporary folder (fuzzers may run side by side).
inline std::string temporary_path(const char* extension) {
  return (std::filesystem::temp_directory_path() /
          ("zarvel-fuzz-" + std::to_string(::getpid()) + extension))
      .string();
}

}  // namespace zarvel::fuzzing
