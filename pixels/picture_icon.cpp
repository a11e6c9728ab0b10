// Icons from pictures, and their outlined, crisp redrawing at the desktop's sizes.
#include "pixels/picture_icon.h"

#include <algorithm>
#include <cstddef>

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

int icon_outline_width(int size, int picture_size) {
  return std::max(1, size / picture_size);
}

namespace {

// How much of the source span [index, index + 1) (in source pixels) lies in the target span
// [target, target + 1), both measured in units of 1 / (source_size * target_size): the target
// pixel `target` covers [target * source_size, (target + 1) * source_size) of them and the source
// pixel `index` [index * target_size, (index + 1) * target_size).
long long overlap(int index, int target, int source_size, int target_size) {
  const long long begin = std::max(static_cast<long long>(index) * target_size,
                                   static_cast<long long>(target) * source_size);
  const long long end = std::min(static_cast<long long>(index + 1) * target_size,
                                 static_cast<long long>(target + 1) * source_size);
  return std::max(0LL, end - begin);
}

bool opaque(std::uint32_t pixel) { return (pixel >> 24) != 0; }

}  // namespace

std::vector<std::uint32_t> outlined_icon(const std::vector<std::uint32_t>& argb, int width,
                                         int height, int size) {
  const std::size_t count = static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
  std::vector<std::uint32_t> shape(count, 0);
  const long long area = static_cast<long long>(width) * height;
  for (int y = 0; y < size; ++y) {
    // The source rows and columns the target pixel touches.
    const int first_row = static_cast<int>(static_cast<long long>(y) * height / size);
    const int last_row = static_cast<int>((static_cast<long long>(y + 1) * height - 1) / size);
    for (int x = 0; x < size; ++x) {
      const int first_column = static_cast<int>(static_cast<long long>(x) * width / size);
      const int last_column = static_cast<int>((static_cast<long long>(x + 1) * width - 1) / size);
      long long covered = 0;
      long long most = 0;
      std::uint32_t colour = 0;
      for (int row = first_row; row <= last_row; ++row) {
        const long long rows = overlap(row, y, height, size);
        for (int column = first_column; column <= last_column; ++column) {
          const std::uint32_t pixel = argb[static_cast<std::size_t>(row * width + column)];
          if (!opaque(pixel)) continue;
          const long long part = rows * overlap(column, x, width, size);
          covered += part;
          if (part > most) {
            most = part;
            colour = pixel;
          }
        }
      }
      // The target pixel's whole area is width * height units.
      if (2 * covered >= area) {
        shape[static_cast<std::size_t>(y * size + x)] = colour | 0xFF000000u;
      }
    }
  }
  const int reach = icon_outline_width(size, std::max(width, height));
  std::vector<std::uint32_t> outlined = shape;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      if (opaque(shape[static_cast<std::size_t>(y * size + x)])) {
        // The shape reaching the icon's edge (where resampling ate the picture's margin): the
        // outline closes there on the shape's own pixels.
        if (x == 0 || y == 0 || x == size - 1 || y == size - 1) {
          outlined[static_cast<std::size_t>(y * size + x)] = kIconOutlineColour;
        }
        continue;
      }
      bool near = false;
      for (int row = std::max(0, y - reach); row <= std::min(size - 1, y + reach) && !near; ++row) {
        for (int column = std::max(0, x - reach); column <= std::min(size - 1, x + reach);
             ++column) {
          if (opaque(shape[static_cast<std::size_t>(row * size + column)])) {
            near = true;
            break;
          }
        }
      }
      if (near) outlined[static_cast<std::size_t>(y * size + x)] = kIconOutlineColour;
    }
  }
  return outlined;
}

}  // namespace zarvel
