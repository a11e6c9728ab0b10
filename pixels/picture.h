// A decoded picture as the image list holds it: palette indices with the picture's own colour
// table, independent of any surface format. The media readers make these from stored bytes.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace zarvel {

// The class a stored picture names before its data.
enum class PictureClass : std::uint8_t { Dib, Icon };

// One colour table entry in its stored byte order: blue, green, red, 0.
struct ColorTableEntry {
  std::uint8_t blue = 0;
  std::uint8_t green = 0;
  std::uint8_t red = 0;
  std::uint8_t reserved = 0;
  friend constexpr bool operator==(ColorTableEntry, ColorTableEntry) = default;
};

// 256 entries, 1,024 bytes: a full colour table, as the image list and the drawing surface hold
// it (a picture holds only as many entries as its bits can index).
using FullColorTable = std::array<ColorTableEntry, 256>;

struct Picture {
  PictureClass picture_class = PictureClass::Dib;
  int width = 0;
  int height = 0;
  int bits_per_pixel = 0;
  // The picture's own colour table (2^bits entries for 8 bits or fewer).
  std::vector<ColorTableEntry> colors;
  // width * height colour table indices, top row first.
  std::vector<std::uint8_t> indices;
  // For icons: width * height flags, 1 where the icon's mask makes the pixel transparent.
  // Empty when nothing is transparent.
  std::vector<std::uint8_t> transparent;

  std::uint8_t index_at(int x, int y) const {
    return indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)];
  }
};

}  // namespace zarvel
