// Surface storage, fill, the colour-keyed draw and the conversion for display.
#include "pixels/surface.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace zarvel {
namespace {

int row_pitch(int width, PixelFormat format) {
  const int bytes = width * traits(format).bytes_per_pixel;
  return (bytes + 3) & ~3;
}

// The keyed copy of one clipped rectangle, with the pixel size fixed at compile time.
template <int kBytes, bool kLow24Key>
void keyed_rows(const Surface& source, int source_left, int source_top, Surface& target,
                int target_left, int target_top, int width, int height) {
  for (int y = 0; y < height; ++y) {
    const std::byte* from = source.row(source_top + y) + source_left * kBytes;
    std::byte* to = target.row(target_top + y) + target_left * kBytes;
    for (int x = 0; x < width; ++x, from += kBytes, to += kBytes) {
      const std::uint32_t value = load_pixel<kBytes>(from);
      if ((kLow24Key ? (value & 0x00FFFFFFu) : value) != 0) {
        std::memcpy(to, from, kBytes);
      }
    }
  }
}

template <int kBytes>
void fill_rows(Surface& surface, std::uint32_t raw) {
  std::byte pattern[kBytes];
  store_pixel(pattern, kBytes, raw);
  for (int y = 0; y < surface.height(); ++y) {
    std::byte* to = surface.row(y);
    if constexpr (kBytes == 1) {
      std::memset(to, static_cast<int>(raw & 0xFF), static_cast<std::size_t>(surface.width()));
    } else {
      for (int x = 0; x < surface.width(); ++x, to += kBytes) std::memcpy(to, pattern, kBytes);
    }
  }
}

template <int kBytes, typename Convert>
void convert_rows(const Surface& source, int first_row, int row_count, std::byte* destination,
                  int destination_pitch, Convert convert) {
  for (int y = 0; y < row_count; ++y) {
    std::byte* to = destination + static_cast<std::ptrdiff_t>(y) * destination_pitch;
    const std::byte* from = source.row(first_row + y);
    for (int x = 0; x < source.width(); ++x, from += kBytes, to += 4) {
      const std::uint32_t value = convert(load_pixel<kBytes>(from));
      std::memcpy(to, &value, 4);
    }
  }
}

template <PixelFormat kFormat>
std::uint32_t expand16(std::uint32_t raw) {
  const Rgb c = unpack_rgb(kFormat, raw);
  return (std::uint32_t{c.red} << 16) | (std::uint32_t{c.green} << 8) | c.blue;
}

}  // namespace

Surface::Surface(int width, int height, PixelFormat format)
    : width_(width), height_(height), pitch_(row_pitch(width, format)), format_(format) {
  if (width < 0 || height < 0) throw std::invalid_argument("negative surface size");
  bytes_.resize(static_cast<std::size_t>(pitch_) * static_cast<std::size_t>(height));
}

std::uint32_t Surface::pixel(int x, int y) const {
  return load_pixel(row(y) + x * bytes_per_pixel(), bytes_per_pixel());
}

void Surface::set_pixel(int x, int y, std::uint32_t raw) {
  store_pixel(row(y) + x * bytes_per_pixel(), bytes_per_pixel(), raw);
}

void Surface::fill(std::uint32_t raw) {
  switch (bytes_per_pixel()) {
    case 1:
      fill_rows<1>(*this, raw);
      break;
    case 2:
      fill_rows<2>(*this, raw);
      break;
    case 3:
      fill_rows<3>(*this, raw);
      break;
    default:
      fill_rows<4>(*this, raw);
      break;
  }
}

void Surface::draw_keyed(const Surface& source, Rect source_rect, int x, int y) {
  if (source.format() != format_) throw std::invalid_argument("draw between pixel formats");
  // Keep the source rectangle inside the source, then clip the destination to this surface.
  int left = std::max(source_rect.left, 0);
  int top = std::max(source_rect.top, 0);
  int right = std::min(source_rect.left + source_rect.width, source.width());
  int bottom = std::min(source_rect.top + source_rect.height, source.height());
  x += left - source_rect.left;
  y += top - source_rect.top;
  if (x < 0) {
    left -= x;
    x = 0;
  }
  if (y < 0) {
    top -= y;
    y = 0;
  }
  right = std::min(right, left + (width_ - x));
  bottom = std::min(bottom, top + (height_ - y));
  const int width = right - left;
  const int height = bottom - top;
  if (width <= 0 || height <= 0) return;
  switch (format_) {
    case PixelFormat::Indexed8:
      keyed_rows<1, false>(source, left, top, *this, x, y, width, height);
      break;
    case PixelFormat::Rgb555:
    case PixelFormat::Rgb565:
      keyed_rows<2, false>(source, left, top, *this, x, y, width, height);
      break;
    case PixelFormat::Rgb888:
      keyed_rows<3, false>(source, left, top, *this, x, y, width, height);
      break;
    case PixelFormat::Xrgb8888:
      keyed_rows<4, true>(source, left, top, *this, x, y, width, height);
      break;
  }
}

void convert_to_xrgb8888(const Surface& source, std::byte* destination, int destination_pitch) {
  convert_rows_to_xrgb8888(source, 0, source.height(), destination, destination_pitch);
}

void convert_rows_to_xrgb8888(const Surface& source, int first_row, int row_count,
                              std::byte* destination, int destination_pitch) {
  switch (source.format()) {
    case PixelFormat::Indexed8: {
      std::uint32_t lookup[256];
      for (int i = 0; i < 256; ++i) {
        const Rgb c = source.palette()[static_cast<std::size_t>(i)];
        lookup[i] = (std::uint32_t{c.red} << 16) | (std::uint32_t{c.green} << 8) | c.blue;
      }
      convert_rows<1>(source, first_row, row_count, destination, destination_pitch,
                      [&lookup](std::uint32_t raw) { return lookup[raw]; });
      break;
    }
    case PixelFormat::Rgb555:
      convert_rows<2>(source, first_row, row_count, destination, destination_pitch,
                      expand16<PixelFormat::Rgb555>);
      break;
    case PixelFormat::Rgb565:
      convert_rows<2>(source, first_row, row_count, destination, destination_pitch,
                      expand16<PixelFormat::Rgb565>);
      break;
    case PixelFormat::Rgb888:
      convert_rows<3>(source, first_row, row_count, destination, destination_pitch,
                      [](std::uint32_t raw) { return raw; });
      break;
    case PixelFormat::Xrgb8888:
      convert_rows<4>(source, first_row, row_count, destination, destination_pitch,
                      [](std::uint32_t raw) { return raw & 0x00FFFFFFu; });
      break;
  }
}

}  // namespace zarvel
