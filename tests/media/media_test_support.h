// Helpers of the media tests: reading the tree's media files and their little-endian fields
// (by hand, apart from the program's readers), and small builders of bitmaps, icons and RIFF
// files to feed the readers, written with the program's byte writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "media/byte_writer.h"
#include "pixels/picture.h"

namespace zarvel::testing {

using Bytes = std::vector<std::byte>;

inline std::filesystem::path media_directory() {
  return std::filesystem::path(ZARVEL_SOURCE_DIR) / "media";
}

inline Bytes read_file(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<char> chars((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
  Bytes bytes(chars.size());
  for (std::size_t i = 0; i < chars.size(); ++i) bytes[i] = static_cast<std::byte>(chars[i]);
  return bytes;
}

inline Bytes read_media(std::string_view name) { return read_file(media_directory() / name); }

inline std::uint32_t u8_at(std::span<const std::byte> b, std::size_t at) {
  return std::to_integer<std::uint32_t>(b[at]);
}
inline std::uint32_t u16_at(std::span<const std::byte> b, std::size_t at) {
  return u8_at(b, at) | (u8_at(b, at + 1) << 8);
}
inline std::uint32_t u32_at(std::span<const std::byte> b, std::size_t at) {
  return u16_at(b, at) | (u16_at(b, at + 2) << 16);
}
inline std::string text_at(std::span<const std::byte> b, std::size_t at, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text.push_back(static_cast<char>(u8_at(b, at + i)));
  return text;
}

inline Bytes prefix(std::span<const std::byte> bytes, std::size_t count) {
  return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
}

// A picture record: the class name's length, the name, the data.
inline Bytes picture_record(std::string_view class_name, std::span<const std::byte> data) {
  Bytes record;
  append_u8(record, static_cast<std::uint32_t>(class_name.size()));
  append_text(record, class_name);
  append_bytes(record, data);
  return record;
}

// A small paletted bitmap without a file header. `indices` holds width * height palette
// indices, top row first; `colors` is the stored colour table.
struct BitmapLayout {
  std::int32_t width = 3;
  std::int32_t height = 2;  // negative: stored top row first
  std::uint16_t bits_per_pixel = 4;
  std::uint32_t colors_used = 0;
  std::uint32_t header_size = 40;
  std::vector<ColorTableEntry> colors;
  std::vector<std::uint8_t> indices;
};

inline std::uint32_t stride_of(std::int64_t width, std::int64_t bits) {
  return static_cast<std::uint32_t>((width * bits + 31) / 32 * 4);
}

// 4-bit rows, bottom row first, high half first: the pixels top row first.
inline std::vector<std::uint8_t> decode_4bit(std::span<const std::byte> rows, int width,
                                             int height) {
  const std::uint32_t stride = stride_of(width, 4);
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height));
  for (int y = 0; y < height; ++y) {
    const std::size_t row = static_cast<std::size_t>(height - 1 - y) * stride;
    for (int x = 0; x < width; ++x) {
      const std::uint32_t b = u8_at(rows, row + static_cast<std::size_t>(x / 2));
      pixels[static_cast<std::size_t>(y * width + x)] =
          static_cast<std::uint8_t>(x % 2 == 0 ? b >> 4 : b & 0xF);
    }
  }
  return pixels;
}

inline void append_info_header(Bytes& out, const BitmapLayout& layout, std::int32_t height_field) {
  append_u32(out, layout.header_size);
  append_u32(out, static_cast<std::uint32_t>(layout.width));
  append_u32(out, static_cast<std::uint32_t>(height_field));
  append_u16(out, 1);
  append_u16(out, layout.bits_per_pixel);
  append_u32(out, 0);
  append_u32(out, 0);
  append_u32(out, 0);
  append_u32(out, 0);
  append_u32(out, layout.colors_used);
  append_u32(out, 0);
  for (std::uint32_t i = 40; i < layout.header_size; ++i) append_u8(out, 0);
  for (const ColorTableEntry& c : layout.colors) {
    append_u8(out, c.blue);
    append_u8(out, c.green);
    append_u8(out, c.red);
    append_u8(out, c.reserved);
  }
}

inline void append_index_rows(Bytes& out, const BitmapLayout& layout, bool top_down) {
  const std::int64_t rows = layout.height < 0 ? -std::int64_t{layout.height} : layout.height;
  const std::uint32_t stride = stride_of(layout.width, layout.bits_per_pixel);
  for (std::int64_t stored = 0; stored < rows; ++stored) {
    const std::int64_t y = top_down ? stored : rows - 1 - stored;
    Bytes row(stride, std::byte{0});
    for (std::int64_t x = 0; x < layout.width; ++x) {
      const std::uint32_t index = layout.indices[static_cast<std::size_t>(y * layout.width + x)];
      const std::int64_t bit = x * layout.bits_per_pixel;
      const auto shift = static_cast<unsigned>(8 - layout.bits_per_pixel - bit % 8);
      row[static_cast<std::size_t>(bit / 8)] |= static_cast<std::byte>(index << shift);
    }
    append_bytes(out, row);
  }
}

inline Bytes dib_bytes(const BitmapLayout& layout) {
  Bytes out;
  append_info_header(out, layout, layout.height);
  append_index_rows(out, layout, layout.height < 0);
  return out;
}

// An icon file with one image made of `layout` (bottom-up) and a mask of width * height flags,
// top row first (empty: all zero).
inline Bytes icon_bytes(const BitmapLayout& layout, const std::vector<std::uint8_t>& mask) {
  Bytes image;
  append_info_header(image, layout, 2 * layout.height);
  append_index_rows(image, layout, false);
  const std::uint32_t mask_stride = stride_of(layout.width, 1);
  for (std::int32_t y = layout.height - 1; y >= 0; --y) {
    Bytes row(mask_stride, std::byte{0});
    for (std::int32_t x = 0; x < layout.width && !mask.empty(); ++x) {
      if (mask[static_cast<std::size_t>(y * layout.width + x)] != 0) {
        row[static_cast<std::size_t>(x / 8)] |= static_cast<std::byte>(0x80U >> (x % 8));
      }
    }
    append_bytes(image, row);
  }
  Bytes out;
  append_u16(out, 0);
  append_u16(out, 1);
  append_u16(out, 1);
  append_u8(out, static_cast<std::uint32_t>(layout.width));
  append_u8(out, static_cast<std::uint32_t>(layout.height));
  append_u8(out, 0);
  append_u8(out, 0);
  append_u16(out, 0);
  append_u16(out, 0);
  append_u32(out, static_cast<std::uint32_t>(image.size()));
  append_u32(out, 22);
  append_bytes(out, image);
  return out;
}

// One RIFF chunk; `append_chunk` adds the pad byte after an odd-sized body.
inline void append_chunk(Bytes& out, std::string_view id, std::span<const std::byte> body) {
  append_text(out, id);
  append_u32(out, static_cast<std::uint32_t>(body.size()));
  append_bytes(out, body);
  if (body.size() % 2 != 0) append_u8(out, 0);
}

struct FormatFields {
  std::uint32_t format_tag = 1;
  std::uint32_t channels = 1;
  std::uint32_t samples_per_second = 22050;
  std::uint32_t bytes_per_second = 22050;
  std::uint32_t block_align = 1;
  std::uint32_t bits_per_sample = 8;
};

inline Bytes format_body(const FormatFields& f) {
  Bytes body;
  append_u16(body, f.format_tag);
  append_u16(body, f.channels);
  append_u32(body, f.samples_per_second);
  append_u32(body, f.bytes_per_second);
  append_u16(body, f.block_align);
  append_u16(body, f.bits_per_sample);
  return body;
}

// "RIFF", a size field (here simply the true one; readers must not rely on it), "WAVE", and
// whatever chunks the caller appends.
inline Bytes riff_wave_header() {
  Bytes out;
  append_text(out, "RIFF");
  append_u32(out, 0);
  append_text(out, "WAVE");
  return out;
}

inline void fix_riff_size(Bytes& riff) {
  write_u32_at(riff, 4, static_cast<std::uint32_t>(riff.size() - 8));
}

inline Bytes bytes_of(std::initializer_list<unsigned> values) {
  Bytes out;
  for (const unsigned v : values) append_u8(out, v);
  return out;
}

}  // namespace zarvel::testing
