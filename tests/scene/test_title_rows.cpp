// The title's rows as the draw makes them (16 bytes at a time where the machine can) against the
// plain per-pixel rows, in every pixel format: random rows of every length from none to well
// past a few vectors, keys and colours mixed, every weight, written into random surface rows.
#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "pixels/pixel_format.h"
#include "scene/title_rows.h"

namespace zarvel {
namespace {

// A raw title pixel: the colour key in a third of them (32-bit ones with any top byte, which
// must still count as the key), else any value the pixel's bytes hold.
std::vector<std::byte> random_row(PixelFormat format, int count, std::mt19937& engine,
                                  bool title) {
  const int bytes = traits(format).bytes_per_pixel;
  std::vector<std::byte> row(static_cast<std::size_t>(count * bytes) + 1);
  for (int n = 0; n < count; ++n) {
    auto value = static_cast<std::uint32_t>(engine());
    if (title && engine() % 3 == 0) value &= format == PixelFormat::Xrgb8888 ? 0xFF000000u : 0;
    for (int b = 0; b < bytes; ++b)
      row[static_cast<std::size_t>(n * bytes + b)] = static_cast<std::byte>(value >> (8 * b));
  }
  row.back() = std::byte{0x5A};  // past the row: must stay as it is
  return row;
}

template <PixelFormat kFormat>
void check_format(std::mt19937& engine) {
  SCOPED_TRACE(traits(kFormat).name);
  for (int round = 0; round < 3000; ++round) {
    const int count = static_cast<int>(engine() % 80);
    const int alpha = 1 + static_cast<int>(engine() % 254);
    const std::vector<std::byte> title = random_row(kFormat, count, engine, true);
    const std::vector<std::byte> start = random_row(kFormat, count, engine, false);
    const std::string where = "count " + std::to_string(count) + " alpha " + std::to_string(alpha);

    std::vector<std::byte> fast = start;
    std::vector<std::byte> reference = start;
    copy_row<kFormat>(title.data(), fast.data(), count);
    copy_row_reference<kFormat>(title.data(), reference.data(), count);
    ASSERT_EQ(fast, reference) << "copy, " << where;
    if constexpr (!traits(kFormat).indexed) {
      fast = start;
      reference = start;
      blend_row<kFormat>(title.data(), fast.data(), count, blend_weights(alpha));
      blend_row_reference<kFormat>(title.data(), reference.data(), count, blend_weights(alpha));
      ASSERT_EQ(fast, reference) << "blend, " << where;
    }
  }
}

TEST(TitleRows, EqualThePlainRowsInEveryFormat) {
  std::mt19937 engine(20270103u);
  check_format<PixelFormat::Indexed8>(engine);
  check_format<PixelFormat::Rgb555>(engine);
  check_format<PixelFormat::Rgb565>(engine);
  check_format<PixelFormat::Rgb888>(engine);
  check_format<PixelFormat::Xrgb8888>(engine);
}

}  // namespace
}  // namespace zarvel
