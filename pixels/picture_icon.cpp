// Icons from pictures, and their crisp scaling.
#include "pixels/picture_icon.h"

namespace zarvel {

// Builds icon pixels by looking up each palette index in the picture's colour table, and enlarges
// such pixels by repeating them.
std::vector<std::uint32_t> icon_from_picture(const Picture& picture) {
  std::vector<std::uint32_t> argb(static_cast<std::size_t>(picture.width) *
                                  static_cast<std::size_t>(picture.height));
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const std::uint8_t index = picture.index_at(x, y);
      // A skipped pixel keeps the zero the vector was filled with, alpha included. An index past
      // the end of a short colour table is skipped too, which keeps the lookup below in bounds.
      if (index == 0 || index >= picture.colors.size()) continue;  // black: transparent
      const ColorTableEntry& c = picture.colors[index];
      argb[static_cast<std::size_t>(y * picture.width + x)] =
          0xFF000000u | (std::uint32_t{c.red} << 16) | (std::uint32_t{c.green} << 8) | c.blue;
    }
  }
  return argb;
}

std::vector<std::uint32_t> scaled_icon(const std::vector<std::uint32_t>& argb, int width,
                                       int height, int factor) {
  const int scaled_width = width * factor;
  std::vector<std::uint32_t> scaled(static_cast<std::size_t>(scaled_width) *
                                    static_cast<std::size_t>(height * factor));
  for (int y = 0; y < height * factor; ++y) {
    for (int x = 0; x < scaled_width; ++x) {
      // Integer division maps each block back to its source pixel: with width 2 and factor 3, x =
      // 4 and y = 3 read argb[1 * 2 + 1], the second pixel of the second row.
      scaled[static_cast<std::size_t>(y * scaled_width + x)] =
          argb[static_cast<std::size_t>((y / factor) * width + x / factor)];
    }
  }
  return scaled;
}

}  // namespace zarvel
