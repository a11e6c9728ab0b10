// The title's rows as the draw makes them, and in every other way this machine can draw them (the
// SSE2 baseline; for 24-bit rows each SSSE3 variant the processor runs), against the plain
// per-pixel rows, in every pixel format: random rows of every length from none to well past a
// few vectors, keys and colours mixed, every weight, written into random surface rows.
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
std::vector<std::byte> random_row(PixelFormat format, int count, std::mt19937& engine, bool title) {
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

// One way of drawing a format's rows: the copy and the blend, each as the reference's signature.
struct RowPath {
  std::string name;
  void (*copy)(const std::byte*, std::byte*, int);
  void (*blend)(const std::byte*, std::byte*, int, const BlendWeights&);
  int shortest;  // rows shorter than this are not this path's to draw
};

// Every way this machine can draw a format's rows: what the draw uses, the baseline (SSE2 where
// the build has it), and for 24-bit each SSSE3 variant the processor runs.
template <PixelFormat kFormat>
std::vector<RowPath> paths() {
  std::vector<RowPath> all{
      {"draw's", &copy_row<kFormat>, &blend_row<kFormat>, 0},
      {"baseline", &copy_row_baseline<kFormat>, &blend_row_baseline<kFormat>, 0}};
#if defined(ZARVEL_TITLE_ROWS24_SSSE3)
  if constexpr (kFormat == PixelFormat::Rgb888) {
    for (const title_rows24::Rows* rows : title_rows24::runnable()) {
      all.push_back({rows->name, rows->copy, rows->blend, 6});
    }
  }
#endif
  return all;
}

template <PixelFormat kFormat>
void check_format(std::mt19937& engine) {
  SCOPED_TRACE(traits(kFormat).name);
  const std::vector<RowPath> all = paths<kFormat>();
  for (int round = 0; round < 3000; ++round) {
    const int count = static_cast<int>(engine() % 80);
    const int alpha = 1 + static_cast<int>(engine() % 254);
    const std::vector<std::byte> title = random_row(kFormat, count, engine, true);
    const std::vector<std::byte> start = random_row(kFormat, count, engine, false);

    std::vector<std::byte> copied = start;
    copy_row_reference<kFormat>(title.data(), copied.data(), count);
    std::vector<std::byte> blended = start;
    blend_row_reference<kFormat>(title.data(), blended.data(), count, blend_weights(alpha));
    for (const RowPath& path : all) {
      if (count < path.shortest) continue;
      const std::string where =
          path.name + " rows, count " + std::to_string(count) + " alpha " + std::to_string(alpha);
      std::vector<std::byte> fast = start;
      path.copy(title.data(), fast.data(), count);
      ASSERT_EQ(fast, copied) << "copy, " << where;
      if constexpr (!traits(kFormat).indexed) {
        fast = start;
        path.blend(title.data(), fast.data(), count, blend_weights(alpha));
        ASSERT_EQ(fast, blended) << "blend, " << where;
      }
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
