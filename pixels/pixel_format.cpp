// Colour conversions that need a palette.
#include "pixels/pixel_format.h"

#include <string>

namespace zarvel {

std::uint8_t nearest_palette_index(const Palette& palette, Rgb color) {
  int best = 0;
  // Above the largest possible distance, 3 * 255 * 255 = 195,075, so entry 0 is always taken
  // first.
  int best_distance = 1 << 30;
  for (int i = 0; i < static_cast<int>(palette.size()); ++i) {
    const Rgb& entry = palette[static_cast<std::size_t>(i)];
    const int dr = entry.red - color.red;
    const int dg = entry.green - color.green;
    const int db = entry.blue - color.blue;
    const int distance = dr * dr + dg * dg + db * db;
    // Strictly less, so of two equally near entries the earlier one stays; this also lets an exact
    // match end the search.
    if (distance < best_distance) {
      best = i;
      best_distance = distance;
      if (distance == 0) break;
    }
  }
  return static_cast<std::uint8_t>(best);
}

std::uint32_t raw_for_color(PixelFormat format, const Palette& palette, Rgb color) {
  // Indexed formats have all-zero field masks, so pack_rgb would turn every colour into 0.
  return traits(format).indexed ? nearest_palette_index(palette, color) : pack_rgb(format, color);
}

Rgb displayed_color(PixelFormat format, const Palette& palette, std::uint32_t raw) {
  // The mask keeps the index inside the 256 entries. An indexed format must not reach unpack_rgb:
  // with fields 0 bits wide, expand_channel's loop would never advance.
  return traits(format).indexed ? palette[raw & 0xFF] : unpack_rgb(format, raw);
}

void throw_format_mismatch(PixelFormat source, PixelFormat destination) {
  throw PixelFormatMismatch("draw between pixel formats: " + std::string(traits(source).name) +
                            " onto " + std::string(traits(destination).name));
}

}  // namespace zarvel
