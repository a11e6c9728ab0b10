// Building the image list's colour table from its pictures.
#include "media/color_table.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "pixels/colors.h"

namespace zarvel {
namespace {

constexpr std::size_t kColorCount = 256;
constexpr std::size_t kLowFixed = 8;     // entries 0 to 7
constexpr std::size_t kHighFixed = 248;  // entries 248 to 255

// The standard palette's colours: its first eight at entries 0 to 7, the others at 248 to 255.
constexpr ColorTableEntry fixed_color(std::size_t standard_index) {
  const Rgb c = kStandardColors[standard_index].color;
  return {c.blue, c.green, c.red, 0};
}

bool offers_colors(const Picture& picture) {
  return picture.picture_class == PictureClass::Dib && picture.bits_per_pixel <= 8;
}

}  // namespace

FullColorTable build_color_table(std::span<const Picture* const> pictures) {
  FullColorTable table{};
  std::array<bool, kColorCount> used{};
  for (std::size_t i = 0; i < kLowFixed; ++i) {
    table[i] = fixed_color(i);
    used[i] = true;
  }
  for (std::size_t i = kHighFixed; i < kColorCount; ++i) {
    table[i] = fixed_color(kLowFixed + i - kHighFixed);
    used[i] = true;
  }
  std::size_t used_count = 16;

  for (const Picture* picture : pictures) {
    if (used_count == kColorCount) break;
    if (!offers_colors(*picture)) continue;
    for (std::size_t i = 0; i < kColorCount; ++i) {
      const ColorTableEntry offered =
          i < picture->colors.size() ? picture->colors[i] : ColorTableEntry{};
      bool known = false;
      for (std::size_t e = 0; e < kColorCount && !known; ++e) {
        known = used[e] && table[e] == offered;
      }
      if (known) continue;
      const auto free_entry = std::find(used.begin(), used.end(), false);
      if (free_entry == used.end()) continue;  // no entry free: the colour is dropped
      const auto at = static_cast<std::size_t>(free_entry - used.begin());
      table[at] = offered;
      *free_entry = true;
      ++used_count;
    }
  }
  return table;
}

}  // namespace zarvel
