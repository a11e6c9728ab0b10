// Surface storage, fill, the colour-keyed draw and the conversion for display.
#include "pixels/surface.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <cwchar>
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

// Every pixel of one row set to a pixel's bytes: the first pixel written, then the part
// written so far copied after itself, doubling each time, so that all the work is done by
// memcpy on whole blocks.
void fill_row(std::byte* row, std::size_t row_bytes, const std::byte* pixel, std::size_t size) {
  std::memcpy(row, pixel, size);
  for (std::size_t done = size; done < row_bytes;) {
    const std::size_t part = std::min(done, row_bytes - done);
    std::memcpy(row + done, row, part);
    done += part;
  }
}

// Converts `count` pixels of `kBytes` bytes each at `from` into 32-bit words at `to` (which
// do not overlap). The pixels go in blocks of a fixed length, whose loop compilers turn into
// vector code even where they leave loops of unknown length alone (GCC at -O2), then one at a
// time.
template <int kBytes, typename Convert>
void convert_row(const std::byte* __restrict from, std::byte* __restrict to, int count,
                 Convert convert) {
  constexpr int kBlock = 16;
  int x = 0;
  for (; x + kBlock <= count; x += kBlock) {
    for (int i = 0; i < kBlock; ++i) {
      const std::uint32_t word =
          convert(load_pixel<kBytes>(from + static_cast<std::ptrdiff_t>(x + i) * kBytes));
      std::memcpy(to + static_cast<std::ptrdiff_t>(x + i) * 4, &word, 4);
    }
  }
  for (; x < count; ++x) {
    const std::uint32_t word =
        convert(load_pixel<kBytes>(from + static_cast<std::ptrdiff_t>(x) * kBytes));
    std::memcpy(to + static_cast<std::ptrdiff_t>(x) * 4, &word, 4);
  }
}

// 8-bit pixels through their palette's words: one plain loop (vector code could only fetch
// the words one at a time, and is slower).
void convert_row_indexed(const std::byte* __restrict from, std::byte* __restrict to, int count,
                         const std::uint32_t* lookup) {
  for (int x = 0; x < count; ++x) {
    std::memcpy(to + static_cast<std::ptrdiff_t>(x) * 4, &lookup[std::to_integer<int>(from[x])], 4);
  }
}

// 24-bit pixels to 32-bit words, four at a time: their twelve bytes read as two 8-byte words
// (the second reaching four bytes further, still inside the row while two more pixels follow)
// and spread into two 8-byte words of two pixels each. Byte-by-byte loads take twice as long.
void convert_row_24(const std::byte* __restrict from, std::byte* __restrict to, int count) {
  int x = 0;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kLow = 0x0000'0000'00FF'FFFFu;
    constexpr std::uint64_t kHigh = 0x00FF'FFFF'0000'0000u;
    for (; x + 6 <= count; x += 4) {
      std::uint64_t low;
      std::uint64_t high;
      std::memcpy(&low, from + static_cast<std::ptrdiff_t>(x) * 3, 8);
      std::memcpy(&high, from + static_cast<std::ptrdiff_t>(x) * 3 + 8, 8);
      const std::uint64_t first = (low & kLow) | ((low << 8) & kHigh);
      const std::uint64_t second = (low >> 48) | ((high & 0xFF) << 16) | ((high << 24) & kHigh);
      std::memcpy(to + static_cast<std::ptrdiff_t>(x) * 4, &first, 8);
      std::memcpy(to + static_cast<std::ptrdiff_t>(x) * 4 + 8, &second, 8);
    }
  }
  for (; x < count; ++x) {
    const std::uint32_t word = load_pixel<3>(from + static_cast<std::ptrdiff_t>(x) * 3);
    std::memcpy(to + static_cast<std::ptrdiff_t>(x) * 4, &word, 4);
  }
}

// A 5- or 6-bit field of a 16-bit pixel widened to 8 bits by repeating its top bits below it
// (as expand_channel does). All in 16 bits, so that vector code does eight pixels at a time.
template <ColorField kField>
constexpr std::uint16_t widen(std::uint16_t raw) {
  static_assert(kField.bits >= 4 && kField.bits < 8);
  // The field's top bit moves to bit 7; the field again, moved further, fills the bits below.
  constexpr int kTop = kField.shift + kField.bits - 8;
  constexpr int kRepeat = kField.shift + 2 * kField.bits - 8;
  constexpr unsigned kTopMask = (0xFFu << (8 - kField.bits)) & 0xFFu;
  constexpr unsigned kRepeatMask = (1u << (8 - kField.bits)) - 1;
  const unsigned top = kTop >= 0 ? raw >> kTop : raw << -kTop;
  return static_cast<std::uint16_t>((top & kTopMask) | ((raw >> kRepeat) & kRepeatMask));
}

template <PixelFormat kFormat>
constexpr std::uint32_t expand16(std::uint32_t raw) {
  constexpr PixelFormatTraits kTraits = traits(kFormat);
  const auto pixel = static_cast<std::uint16_t>(raw);
  const auto green_blue =
      static_cast<std::uint16_t>(widen<kTraits.blue>(pixel) | (widen<kTraits.green>(pixel) << 8));
  return green_blue | (std::uint32_t{widen<kTraits.red>(pixel)} << 16);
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
  if (bytes_.empty()) return;
  const auto size = static_cast<std::size_t>(bytes_per_pixel());
  const std::size_t row_bytes = static_cast<std::size_t>(width_) * size;
  std::byte pixel[4]{};
  store_pixel(pixel, static_cast<int>(size), raw);
  if (std::all_of(pixel, pixel + size, [&pixel](std::byte b) { return b == pixel[0]; })) {
    // One byte over and over (every 8-bit value, black in every format): memset itself.
    const int value = std::to_integer<int>(pixel[0]);
    if (row_bytes == static_cast<std::size_t>(pitch_)) {
      std::memset(bytes_.data(), value, bytes_.size());
    } else {
      for (int y = 0; y < height_; ++y) std::memset(row(y), value, row_bytes);
    }
    return;
  }
  if constexpr (sizeof(wchar_t) == 4) {
    // Four bytes over and over: the C library's own fill of 4-byte values, which is as fast as
    // memset (copying rows is not, once the surface outgrows the cache). Rows of 32-bit pixels
    // have no padding, so the surface is one run of them.
    if (size == 4) {
      wchar_t value;
      std::memcpy(&value, pixel, 4);
      std::wmemset(reinterpret_cast<wchar_t*>(bytes_.data()), value, bytes_.size() / 4);
      return;
    }
  }
  // The first row is made once and copied to the others while it is still in the cache.
  fill_row(row(0), row_bytes, pixel, size);
  for (int y = 1; y < height_; ++y) std::memcpy(row(y), row(0), row_bytes);
}

void Surface::fill_rect(Rect rect, std::uint32_t raw) {
  const int left = std::max(rect.left, 0);
  const int top = std::max(rect.top, 0);
  const int right = std::min(rect.left + rect.width, width_);
  const int bottom = std::min(rect.top + rect.height, height_);
  if (right <= left || bottom <= top) return;
  const auto size = static_cast<std::size_t>(bytes_per_pixel());
  const std::size_t row_bytes = static_cast<std::size_t>(right - left) * size;
  std::byte pixel[4]{};
  store_pixel(pixel, static_cast<int>(size), raw);
  std::byte* first = row(top) + static_cast<std::size_t>(left) * size;
  fill_row(first, row_bytes, pixel, size);
  for (int y = top + 1; y < bottom; ++y) {
    std::memcpy(row(y) + static_cast<std::size_t>(left) * size, first, row_bytes);
  }
}

void Surface::draw_keyed(const Surface& source, Rect source_rect, int x, int y) {
  require_same_format(source.format(), format_);
  // Keep the source rectangle inside the source, then clip where it lands to this surface,
  // moving the source's corner by as much as the landing's.
  const Rect from = source_rect.intersected({0, 0, source.width(), source.height()});
  if (from.empty()) return;
  const Rect landing{x + (from.left - source_rect.left), y + (from.top - source_rect.top),
                     from.width, from.height};
  const Rect to = landing.intersected({0, 0, width_, height_});
  if (to.empty()) return;
  const int left = from.left + (to.left - landing.left);
  const int top = from.top + (to.top - landing.top);
  const int width = to.width;
  const int height = to.height;
  x = to.left;
  y = to.top;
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
  convert_rect_to_xrgb8888(source, Rect{0, first_row, source.width(), row_count}, destination,
                           destination_pitch);
}

void convert_rect_to_xrgb8888(const Surface& source, Rect rect, std::byte* destination,
                              int destination_pitch) {
  const int width = rect.width;
  const std::ptrdiff_t first_byte =
      static_cast<std::ptrdiff_t>(rect.left) * source.bytes_per_pixel();
  const auto each_row = [&](auto convert_one_row) {
    for (int y = 0; y < rect.height; ++y) {
      convert_one_row(source.row(rect.top + y) + first_byte,
                      destination + static_cast<std::ptrdiff_t>(y) * destination_pitch);
    }
  };
  switch (source.format()) {
    case PixelFormat::Indexed8: {
      std::uint32_t lookup[256];
      for (int i = 0; i < 256; ++i) {
        const Rgb c = source.palette()[static_cast<std::size_t>(i)];
        lookup[i] = (std::uint32_t{c.red} << 16) | (std::uint32_t{c.green} << 8) | c.blue;
      }
      each_row([&](const std::byte* from, std::byte* to) {
        convert_row_indexed(from, to, width, lookup);
      });
      break;
    }
    case PixelFormat::Rgb555:
      each_row([width](const std::byte* from, std::byte* to) {
        convert_row<2>(from, to, width,
                       [](std::uint32_t raw) { return expand16<PixelFormat::Rgb555>(raw); });
      });
      break;
    case PixelFormat::Rgb565:
      each_row([width](const std::byte* from, std::byte* to) {
        convert_row<2>(from, to, width,
                       [](std::uint32_t raw) { return expand16<PixelFormat::Rgb565>(raw); });
      });
      break;
    case PixelFormat::Rgb888:
      each_row([width](const std::byte* from, std::byte* to) { convert_row_24(from, to, width); });
      break;
    case PixelFormat::Xrgb8888:
      each_row([width](const std::byte* from, std::byte* to) {
        convert_row<4>(from, to, width, [](std::uint32_t raw) { return raw & 0x00FFFFFFu; });
      });
      break;
  }
}

}  // namespace zarvel
