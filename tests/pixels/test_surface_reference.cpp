// The surface's fast fill and conversion for display against their slow references, byte for
// byte (row padding included), on random sizes, contents and values in every pixel format.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "pixels/surface.h"
#include "pixels/surface_reference.h"
#include "tests/support/pixel_format_names.h"

namespace zarvel {
namespace {

constexpr int kCases = 300;

class FastAgainstReference : public ::testing::TestWithParam<PixelFormat> {
 protected:
  // Sizes from empty to a few blocks of the fast loops wide, odd and even.
  Surface random_surface() {
    Surface surface(static_cast<int>(random_() % 90), static_cast<int>(random_() % 5), GetParam());
    for (std::byte& b : surface.bytes()) b = static_cast<std::byte>(random_());
    for (Rgb& c : surface.palette()) {
      c = {static_cast<std::uint8_t>(random_()), static_cast<std::uint8_t>(random_()),
           static_cast<std::uint8_t>(random_())};
    }
    return surface;
  }
  // Whole 32-bit values, and now and then one whose bytes are all alike (memset's case).
  std::uint32_t random_value() {
    const auto value = static_cast<std::uint32_t>(random_());
    return random_() % 4 == 0 ? (value & 0xFF) * 0x01010101u : value;
  }

  std::mt19937 random_{20240611};
};

TEST_P(FastAgainstReference, FillLeavesTheSameBytesAsThePixelByPixelFill) {
  for (int i = 0; i < kCases; ++i) {
    Surface fast = random_surface();
    Surface reference = fast;
    const std::uint32_t raw = random_value();
    fast.fill(raw);
    fill_reference(reference, raw);
    ASSERT_TRUE(std::ranges::equal(fast.bytes(), reference.bytes()))
        << fast.width() << " x " << fast.height() << " filled with " << raw;
  }
}

TEST_P(FastAgainstReference, ConversionForDisplayGivesTheSameWordsAsThePixelByPixelOne) {
  for (int i = 0; i < kCases; ++i) {
    const Surface source = random_surface();
    // A destination pitch with room to spare after each row, which must be left alone.
    const int pitch = source.width() * 4 + 4 * static_cast<int>(random_() % 3);
    std::vector<std::byte> fast(static_cast<std::size_t>(pitch) * source.height());
    for (std::byte& b : fast) b = static_cast<std::byte>(random_());
    std::vector<std::byte> reference = fast;
    convert_to_xrgb8888(source, fast.data(), pitch);
    convert_to_xrgb8888_reference(source, reference.data(), pitch);
    ASSERT_EQ(fast, reference) << source.width() << " x " << source.height();
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, FastAgainstReference, ::testing::ValuesIn(kAllPixelFormats),
                         format_test_name);

}  // namespace
}  // namespace zarvel
