// Pixel formats of drawing surfaces as a value type with one traits table, and the colour
// conversions every part of the program shares (channel values, packing, display expansion).
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace zarvel {

enum class PixelFormat : std::uint8_t { Indexed8, Rgb555, Rgb565, Rgb888, Xrgb8888 };

inline constexpr std::array<PixelFormat, 5> kAllPixelFormats = {
    PixelFormat::Indexed8, PixelFormat::Rgb555, PixelFormat::Rgb565, PixelFormat::Rgb888,
    PixelFormat::Xrgb8888};

// One colour field of a pixel: its mask, the position of its lowest bit and its width.
struct ColorField {
  std::uint32_t mask;
  int shift;
  int bits;
};

struct PixelFormatTraits {
  int bits_per_pixel;
  int bytes_per_pixel;
  bool indexed;
  ColorField red;
  ColorField green;
  ColorField blue;
  std::string_view name;
};

inline constexpr std::array<PixelFormatTraits, 5> kPixelFormatTraits = {{
    {8, 1, true, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, "8-bit indexed"},
    {15, 2, false, {0x7C00, 10, 5}, {0x03E0, 5, 5}, {0x001F, 0, 5}, "5-5-5"},
    {16, 2, false, {0xF800, 11, 5}, {0x07E0, 5, 6}, {0x001F, 0, 5}, "5-6-5"},
    {24, 3, false, {0xFF0000, 16, 8}, {0x00FF00, 8, 8}, {0x0000FF, 0, 8}, "24-bit"},
    {32, 4, false, {0xFF0000, 16, 8}, {0x00FF00, 8, 8}, {0x0000FF, 0, 8}, "32-bit"},
}};

constexpr const PixelFormatTraits& traits(PixelFormat format) {
  return kPixelFormatTraits[static_cast<std::size_t>(format)];
}

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend constexpr bool operator==(Rgb, Rgb) = default;
};

// A 256-entry palette of an indexed surface.
using Palette = std::array<Rgb, 256>;

// The field's bits moved so that its highest bit is bit 7 of a byte, the bits below it 0:
// the form in which a channel takes part in a blend (5-6-5 red R gives R * 8).
constexpr std::uint32_t channel8(std::uint32_t pixel, ColorField field) {
  const int right = field.shift + field.bits - 8;
  const std::uint32_t bits = pixel & field.mask;
  return right >= 0 ? bits >> right : bits << -right;
}

// The opposite of channel8: an 8-bit value written back into the field, keeping its top bits.
constexpr std::uint32_t from_channel8(std::uint32_t value8, ColorField field) {
  const int right = field.shift + field.bits - 8;
  return (right >= 0 ? value8 << right : value8 >> -right) & field.mask;
}

// A field's value expanded to 8 bits by bit replication, so that full scale shows as 255.
constexpr std::uint8_t expand_channel(std::uint32_t pixel, ColorField field) {
  const std::uint32_t value = (pixel & field.mask) >> field.shift;
  std::uint32_t result = 0;
  for (int filled = 0; filled < 8; filled += field.bits) {
    const int move = 8 - filled - field.bits;
    result |= move >= 0 ? value << move : value >> -move;
  }
  return static_cast<std::uint8_t>(result & 0xFF);
}

// The raw value of a colour in an RGB format: each channel's top bits in its field.
constexpr std::uint32_t pack_rgb(PixelFormat format, Rgb color) {
  const PixelFormatTraits& t = traits(format);
  return from_channel8(color.red, t.red) | from_channel8(color.green, t.green) |
         from_channel8(color.blue, t.blue);
}

// The colour an RGB raw value shows on screen.
constexpr Rgb unpack_rgb(PixelFormat format, std::uint32_t raw) {
  const PixelFormatTraits& t = traits(format);
  return {expand_channel(raw, t.red), expand_channel(raw, t.green), expand_channel(raw, t.blue)};
}

// The index of the palette entry closest to a colour (squared distance, lowest index on a tie).
std::uint8_t nearest_palette_index(const Palette& palette, Rgb color);

// The raw value that shows a colour in a format: packed fields, or the nearest palette entry.
std::uint32_t raw_for_color(PixelFormat format, const Palette& palette, Rgb color);

// The colour a raw value shows in a format (through the palette for indexed surfaces).
Rgb displayed_color(PixelFormat format, const Palette& palette, std::uint32_t raw);

// A draw between surfaces of two pixel formats. The program never asks for one (every
// drawable is made in the format of the surface it is drawn on), so it is a mistake in the
// caller: every draw that meets one raises this, naming both formats, and draws nothing.
class PixelFormatMismatch : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};
[[noreturn]] void throw_format_mismatch(PixelFormat source, PixelFormat destination);
// Raises PixelFormatMismatch when the formats differ: "draw between pixel formats: 5-6-5 onto
// 32-bit".
inline void require_same_format(PixelFormat source, PixelFormat destination) {
  if (source != destination) throw_format_mismatch(source, destination);
}

}  // namespace zarvel
