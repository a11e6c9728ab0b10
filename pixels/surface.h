// A block of pixels in one pixel format: the back surface, the images' drawables and every
// off-screen buffer. Owns its bytes; rows are padded to a multiple of 4 bytes.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "pixels/pixel_format.h"

namespace zarvel {

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  constexpr bool empty() const { return width <= 0 || height <= 0; }
  // The part of this rectangle that lies in `other`; Rect{} (empty, at the origin) when they
  // share no pixel (touching edges share none). The edges are worked out in 64 bits, so a
  // rectangle whose far edge lies past the int range clips as any other.
  constexpr Rect intersected(const Rect& other) const {
    if (empty() || other.empty()) return {};
    const std::int64_t new_left = std::max<std::int64_t>(left, other.left);
    const std::int64_t new_top = std::max<std::int64_t>(top, other.top);
    const std::int64_t new_right =
        std::min(std::int64_t{left} + width, std::int64_t{other.left} + other.width);
    const std::int64_t new_bottom =
        std::min(std::int64_t{top} + height, std::int64_t{other.top} + other.height);
    if (new_right <= new_left || new_bottom <= new_top) return {};
    return {static_cast<int>(new_left), static_cast<int>(new_top),
            static_cast<int>(new_right - new_left), static_cast<int>(new_bottom - new_top)};
  }

  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

class Surface {
 public:
  Surface() = default;
  // Width and height must be at least 0; a surface of 0 pixels holds no bytes.
  Surface(int width, int height, PixelFormat format);

  int width() const { return width_; }
  int height() const { return height_; }
  int pitch() const { return pitch_; }
  PixelFormat format() const { return format_; }
  int bytes_per_pixel() const { return traits(format_).bytes_per_pixel; }

  std::byte* row(int y) { return bytes_.data() + static_cast<std::ptrdiff_t>(y) * pitch_; }
  const std::byte* row(int y) const {
    return bytes_.data() + static_cast<std::ptrdiff_t>(y) * pitch_;
  }
  std::span<std::byte> bytes() { return bytes_; }
  std::span<const std::byte> bytes() const { return bytes_; }

  // One pixel's raw value; slow, for tests, set-up and reference code, never per frame.
  std::uint32_t pixel(int x, int y) const;
  void set_pixel(int x, int y, std::uint32_t raw);

  // Only meaningful for Indexed8; every format carries one so copies stay simple.
  Palette& palette() { return palette_; }
  const Palette& palette() const { return palette_; }

  // Every pixel set to the raw value, unconverted (only the format's bytes of it are kept).
  void fill(std::uint32_t raw);
  // The same for the pixels of one rectangle (clipped to the surface).
  void fill_rect(Rect rect, std::uint32_t raw);

  // Copies the source rectangle with its top-left corner at (x, y), clipped to this surface,
  // leaving this surface's pixel wherever the source pixel is the colour key (raw 0; for
  // 32-bit pixels only the low 24 bits count). Both surfaces must have the same format
  // (PixelFormatMismatch otherwise).
  void draw_keyed(const Surface& source, Rect source_rect, int x, int y);

 private:
  int width_ = 0;
  int height_ = 0;
  int pitch_ = 0;
  PixelFormat format_ = PixelFormat::Xrgb8888;
  std::vector<std::byte> bytes_;
  Palette palette_{};
};

// Loads and stores a raw pixel of a given byte size at an address (little-endian, unaligned).
inline std::uint32_t load_pixel(const std::byte* p, int bytes_per_pixel) {
  std::uint32_t value = 0;
  for (int i = 0; i < bytes_per_pixel; ++i) {
    value |= static_cast<std::uint32_t>(p[i]) << (8 * i);
  }
  return value;
}
inline void store_pixel(std::byte* p, int bytes_per_pixel, std::uint32_t value) {
  for (int i = 0; i < bytes_per_pixel; ++i) {
    p[i] = static_cast<std::byte>(value >> (8 * i));
  }
}

// The same with the pixel size known at compile time: one plain load or store on the usual
// little-endian machine. Every per-pixel loop that runs each frame uses these, with its loop
// picked once per call by the format: the fill, the keyed draw, the canvas's text, the title's
// wave and the conversion for display. pixel() and set_pixel() serve set-up (the drawables are
// made once), tests and reference code.
template <int kBytes>
std::uint32_t load_pixel(const std::byte* p) {
  if constexpr (kBytes == 3 || std::endian::native != std::endian::little) {
    return load_pixel(p, kBytes);
  } else if constexpr (kBytes == 1) {
    return std::to_integer<std::uint32_t>(*p);
  } else if constexpr (kBytes == 2) {
    std::uint16_t value;
    std::memcpy(&value, p, 2);
    return value;
  } else {
    std::uint32_t value;
    std::memcpy(&value, p, 4);
    return value;
  }
}

template <int kBytes>
void store_pixel(std::byte* p, std::uint32_t value) {
  if constexpr (kBytes == 3 || std::endian::native != std::endian::little) {
    store_pixel(p, kBytes, value);
  } else if constexpr (kBytes == 1) {
    *p = static_cast<std::byte>(value);
  } else if constexpr (kBytes == 2) {
    const auto narrow = static_cast<std::uint16_t>(value);
    std::memcpy(p, &narrow, 2);
  } else {
    std::memcpy(p, &value, 4);
  }
}

// The colour key test: raw 0, comparing only the colour bits of 32-bit pixels.
constexpr bool is_color_key(PixelFormat format, std::uint32_t raw) {
  return (format == PixelFormat::Xrgb8888 ? (raw & 0x00FFFFFFu) : raw) == 0;
}

// The surface as shown, one 0x00RRGGBB word per pixel (5- and 6-bit fields expanded by bit
// replication, indexed pixels through the palette). `destination` has `destination_pitch`
// bytes per row and room for the whole surface. Used by present.
void convert_to_xrgb8888(const Surface& source, std::byte* destination, int destination_pitch);

// The same for `row_count` rows from `first_row` (both inside the surface), the first of them
// at `destination`: screenshots convert a row at a time.
void convert_rows_to_xrgb8888(const Surface& source, int first_row, int row_count,
                              std::byte* destination, int destination_pitch);
// The same for one rectangle (inside the surface), its top-left pixel at `destination`: the
// present converts only what changed.
void convert_rect_to_xrgb8888(const Surface& source, Rect rect, std::byte* destination,
                              int destination_pitch);

}  // namespace zarvel
