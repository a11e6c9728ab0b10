// Exact pixels of fill, the colour-keyed draw with clipping, and the conversion for display,
// in every pixel format, on small surfaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "display/direct_draw_surface.h"
#include "pixels/pixel_format.h"
#include "pixels/surface.h"
#include "tests/support/pixel_format_names.h"

namespace zarvel {
namespace {

// Checks Surface, Rect, the pixel format helpers and TDirectDrawSurface against results worked out
// by hand or by a plainer rule. Tests on this fixture run once for each entry of kAllPixelFormats,
// with raw values that fit in one byte, so the same numbers hold for indexed and direct colour
// alike. Filling, setting and drawing move raw values without converting them; colours come in
// only through the packing, unpacking and display functions, which have tests of their own.
class EveryFormat : public ::testing::TestWithParam<PixelFormat> {};

TEST_P(EveryFormat, FillWritesTheRawValueUnconvertedIntoEveryPixel) {
  Surface surface(5, 3, GetParam());
  surface.fill(100);
  const int bytes = traits(GetParam()).bytes_per_pixel;
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) EXPECT_EQ(surface.pixel(x, y), 100u);
    // The row's first bytes hold 100 little-endian, nothing else.
    EXPECT_EQ(static_cast<int>(surface.row(y)[0]), 100);
    for (int b = 1; b < bytes; ++b) EXPECT_EQ(static_cast<int>(surface.row(y)[b]), 0);
  }
  // At one, two or three bytes a pixel, five pixels take 5, 10 or 15 bytes, so these rows need
  // padding to reach a multiple of 4.
  EXPECT_EQ(surface.pitch() % 4, 0);
}

TEST_P(EveryFormat, KeyedDrawClipsAtEveryEdgeAndSkipsTheKey) {
  const PixelFormat format = GetParam();
  Surface source(4, 4, format);
  // Source: value 1 + x + 4y, except a key pixel at (1, 1).
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) source.set_pixel(x, y, static_cast<std::uint32_t>(1 + x + 4 * y));
  // Replaces the value 6 with 0, the key. The other source values run from 1 to 16, so no other
  // pixel can be skipped, and none equals the target's 50.
  source.set_pixel(1, 1, 0);

  struct Case {
    int x;
    int y;
  };
  // At (-3, -3) only the source's last pixel, 16, lands, on (0, 0); at (8, 7) only 1 and 2 fit in
  // the bottom right corner. (-4, 0) and (10, 10) miss the target altogether, and the others cut
  // the left or the top.
  for (const Case c :
       {Case{-3, -3}, Case{-1, 2}, Case{8, 7}, Case{-4, 0}, Case{10, 10}, Case{3, -2}}) {
    Surface target(10, 8, format);
    target.fill(50);
    target.draw_keyed(source, Rect{0, 0, 4, 4}, c.x, c.y);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 10; ++x) {
        // Maps the target pixel back into the source. Drawn at (-1, 2), target (0, 3) comes from
        // source (1, 1), the key, so it must still be 50.
        const int sx = x - c.x;
        const int sy = y - c.y;
        std::uint32_t expected = 50;
        if (sx >= 0 && sx < 4 && sy >= 0 && sy < 4 && !(sx == 1 && sy == 1)) {
          expected = static_cast<std::uint32_t>(1 + sx + 4 * sy);
        }
        ASSERT_EQ(target.pixel(x, y), expected)
            << "at " << x << "," << y << " drawn at " << c.x << "," << c.y;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, EveryFormat, ::testing::ValuesIn(kAllPixelFormats),
                         format_test_name);

TEST(Surface, ThirtyTwoBitKeyComparesOnlyTheColourBits) {
  Surface source(2, 1, PixelFormat::Xrgb8888);
  source.set_pixel(0, 0, 0xFF000000u);  // black with a stray top byte: still the key
  // The smallest colour that is not the key: it must be drawn although it is almost black.
  source.set_pixel(1, 0, 0x00000001u);
  Surface target(2, 1, PixelFormat::Xrgb8888);
  target.fill(0x00ABCDEFu);
  target.draw_keyed(source, {0, 0, 2, 1}, 0, 0);
  EXPECT_EQ(target.pixel(0, 0), 0x00ABCDEFu);
  EXPECT_EQ(target.pixel(1, 0), 1u);
}

TEST(Surface, KeyedDrawOfAPatternRectangleTakesOnlyThatRectangle) {
  Surface source(4, 2, PixelFormat::Indexed8);
  for (int x = 0; x < 4; ++x) {
    source.set_pixel(x, 0, static_cast<std::uint32_t>(10 + x));
    source.set_pixel(x, 1, static_cast<std::uint32_t>(20 + x));
  }
  Surface target(3, 3, PixelFormat::Indexed8);
  // Takes two pixels from column 2 of row 1, the values 22 and 23, and puts them at (1, 1) and (2,
  // 1).
  target.draw_keyed(source, {2, 1, 2, 1}, 1, 1);
  EXPECT_EQ(target.pixel(1, 1), 22u);
  EXPECT_EQ(target.pixel(2, 1), 23u);
  // Ignoring the rectangle's left edge would put 21 here, and ignoring its top would put 12 at (1,
  // 0). The zeros also rely on a new surface starting out cleared.
  EXPECT_EQ(target.pixel(0, 1), 0u);
  EXPECT_EQ(target.pixel(1, 0), 0u);
}

TEST(Surface, KeyedDrawBetweenFormatsRaisesNamingBothAndDrawsNothing) {
  Surface target(4, 4, PixelFormat::Indexed8);
  target.fill(9);
  const Surface source(2, 2, PixelFormat::Rgb888);
  try {
    target.draw_keyed(source, {0, 0, 2, 2}, 0, 0);
    // Records the failure without leaving the test, so the pixels are still checked.
    ADD_FAILURE() << "no PixelFormatMismatch";
  } catch (const PixelFormatMismatch& error) {
    // The source's format comes first, then the target's.
    EXPECT_STREQ(error.what(), "draw between pixel formats: 24-bit onto 8-bit indexed");
  }
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(target.pixel(x, y), 9u);
  }
}

TEST(Rect, IntersectedKeepsTheCommonPartOrNothing) {
  constexpr int kMost = std::numeric_limits<int>::max();
  constexpr int kLeast = std::numeric_limits<int>::min();
  struct Case {
    const char* name;
    Rect a;
    Rect b;
    Rect common;
  };
  // A rectangle is x, y, width, height, and its far edges are not part of it: {0, 0, 4, 4} ends at
  // column 3 and shares nothing with one that starts at 4. In the far edge case x + width does not
  // fit an int; the common columns are kMost - 2 and kMost - 1, so 2 wide. In the last case kLeast
  // + kMost is -1, which leaves columns -5 to -2, so 4 wide.
  const Case cases[] = {
      {"overlapping", {2, 3, 10, 5}, {6, 1, 10, 4}, {6, 3, 6, 2}},
      {"contained", {0, 0, 20, 10}, {4, 5, 3, 2}, {4, 5, 3, 2}},
      {"equal", {1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}},
      {"touching at the right edge", {0, 0, 4, 4}, {4, 0, 4, 4}, {}},
      {"touching at the bottom edge", {0, 0, 4, 4}, {0, 4, 4, 4}, {}},
      {"disjoint", {0, 0, 2, 2}, {10, 10, 2, 2}, {}},
      {"empty width", {1, 1, 0, 5}, {0, 0, 10, 10}, {}},
      {"negative height", {1, 1, 5, -3}, {0, 0, 10, 10}, {}},
      {"empty other", {0, 0, 10, 10}, {2, 2, 0, 0}, {}},
      {"negative origin", {-3, -2, 5, 5}, {0, 0, 10, 10}, {0, 0, 2, 3}},
      {"both negative", {-10, -10, 6, 6}, {-6, -8, 10, 3}, {-6, -8, 2, 3}},
      {"far edge past the int range",
       {kMost - 2, 0, kMost, 1},
       {0, 0, kMost, 1},
       {kMost - 2, 0, 2, 1}},
      {"near edge at the int range's end", {kLeast, 0, kMost, 1}, {-5, 0, 10, 1}, {-5, 0, 4, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.a.intersected(c.b), c.common);
    // The order of the two must not matter.
    EXPECT_EQ(c.b.intersected(c.a), c.common);
    EXPECT_EQ(c.a.intersected(c.b).empty(), c.common.width == 0);
  }
}

TEST(PixelFormat, ChannelValuesAndPackingFollowTheFields) {
  const PixelFormatTraits& f565 = traits(PixelFormat::Rgb565);
  // 0x0064: red 0, green 3, blue 4.
  EXPECT_EQ(channel8(0x0064, f565.red), 0u);
  // channel8 only shifts the field up and leaves the low bits zero: green 3 becomes 3 * 4 = 12,
  // blue 4 becomes 4 * 8 = 32. A full field therefore gives 248 or 252, not 255.
  EXPECT_EQ(channel8(0x0064, f565.green), 12u);
  EXPECT_EQ(channel8(0x0064, f565.blue), 32u);
  EXPECT_EQ(channel8(0xFFFF, f565.red), 248u);
  EXPECT_EQ(channel8(0xFFFF, f565.green), 252u);
  // The way back drops the low bits: 255 becomes 63 in six bits, which sits at bit 5 as 0x07E0.
  EXPECT_EQ(from_channel8(255, f565.green), 0x07E0u);
  EXPECT_EQ(pack_rgb(PixelFormat::Rgb565, {255, 255, 255}), 0xFFFFu);
  // Three fields of five bits leave the top bit clear.
  EXPECT_EQ(pack_rgb(PixelFormat::Rgb555, {255, 255, 255}), 0x7FFFu);
  EXPECT_EQ(pack_rgb(PixelFormat::Rgb888, {1, 2, 3}), 0x010203u);
  EXPECT_EQ(pack_rgb(PixelFormat::Xrgb8888, {0, 0, 0}), 0u);
}

TEST(PixelFormat, DisplayExpandsFieldsByBitReplication) {
  struct Case {
    PixelFormat format;
    std::uint32_t raw;
    Rgb shown;
  };
  // The field's high bits are repeated below it, so a full field reaches 255. Blue 4 gives 32 + 1
  // = 33, where channel8 gives 32. In 0xE75C red and blue are 28, giving 224 + 7 = 231, and green
  // is 58, giving 232 + 3 = 235.
  const Case cases[] = {
      {PixelFormat::Rgb565, 0x0064, {0, 12, 33}},
      {PixelFormat::Rgb565, 0xFFFF, {255, 255, 255}},
      {PixelFormat::Rgb565, 0xE75C, {231, 235, 231}},
      {PixelFormat::Rgb555, 0x0064, {0, 24, 33}},
      {PixelFormat::Rgb555, 0x7FFF, {255, 255, 255}},
      {PixelFormat::Rgb888, 0x000064, {0, 0, 100}},
      {PixelFormat::Xrgb8888, 0xFF123456, {0x12, 0x34, 0x56}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(unpack_rgb(c.format, c.raw), c.shown) << traits(c.format).name << " " << c.raw;
  }
}

TEST(PixelFormat, ConversionForDisplayMatchesThePerPixelColours) {
  for (PixelFormat format : kAllPixelFormats) {
    Surface surface(3, 2, format);
    for (std::size_t i = 0; i < 256; ++i) {
      // Red and blue run in opposite directions, so a swap of the two would show.
      surface.palette()[i] = {static_cast<std::uint8_t>(i), 7, static_cast<std::uint8_t>(255 - i)};
    }
    const std::uint32_t raws[6] = {0, 100, 0x1F, 0x7FFF, 0xF800, 0x00FFFFFF};
    for (int i = 0; i < 6; ++i) {
      // Cuts each raw value to what the pixel can store. 0x00FFFFFF becomes 0xFF when indexed, and
      // in Rgb555 the value 0xF800 keeps its unused top bit, which must not affect the colour.
      const std::uint32_t mask = format == PixelFormat::Indexed8       ? 0xFF
                                 : traits(format).bytes_per_pixel == 2 ? 0xFFFF
                                                                       : 0xFFFFFF;
      surface.set_pixel(i % 3, i / 3, raws[i] & mask);
    }
    std::vector<std::byte> out(3 * 2 * 4);
    // 12 is the output's pitch, three pixels of four bytes with no padding.
    convert_to_xrgb8888(surface, out.data(), 12);
    for (int i = 0; i < 6; ++i) {
      std::uint32_t word;
      // Copied out, because reading the bytes through an integer pointer would break the aliasing
      // rules.
      std::memcpy(&word, out.data() + 4 * i, 4);
      const Rgb c = displayed_color(format, surface.palette(), surface.pixel(i % 3, i / 3));
      // Compares the whole word, so the unused top byte has to be zero too.
      EXPECT_EQ(word, (std::uint32_t{c.red} << 16) | (std::uint32_t{c.green} << 8) | c.blue)
          << traits(format).name << " pixel " << i;
    }
    // One row alone, as screenshots convert, gives the same words.
    std::vector<std::byte> row(3 * 4);
    // The single row lands at the start of its buffer, so it is compared with the second row of
    // the full conversion, 12 bytes in.
    convert_rows_to_xrgb8888(surface, 1, 1, row.data(), 12);
    EXPECT_TRUE(std::equal(row.begin(), row.end(), out.begin() + 12)) << traits(format).name;
  }
}

TEST(PixelFormat, NearestPaletteEntryPrefersTheLowestIndexOnATie) {
  Palette palette{};
  palette[5] = {255, 255, 255};
  palette[200] = {255, 255, 255};
  // Entries 5 and 200 are equally near, so only the tie rule decides.
  EXPECT_EQ(nearest_palette_index(palette, {250, 250, 250}), 5);
  EXPECT_EQ(nearest_palette_index(palette, {0, 0, 0}), 0);
}

TEST(DirectDrawSurface, LocksFailWhileLostOrHeldAndAreReleasedByScope) {
  TDirectDrawSurface surface(2, 2, PixelFormat::Rgb565);
  {
    auto lock = surface.lock();
    ASSERT_TRUE(lock.has_value());
    EXPECT_TRUE(surface.locked());
    // The refused attempt must not release the lock already held, which the next lines still use.
    EXPECT_FALSE(surface.lock().has_value()) << "one lock at a time";
    surface.fill(5);  // refused while locked
    // Read through the held lock: the pixel keeps its initial 0, not 5.
    EXPECT_EQ(lock->surface().pixel(0, 0), 0u);
  }
  // Leaving the scope destroyed the lock, which is all that releases it here.
  EXPECT_FALSE(surface.locked());
  surface.set_lost(true);
  EXPECT_FALSE(surface.lock().has_value());
  // Cleared first, so that the last refusal can come only from set_locks_refused.
  surface.set_lost(false);
  surface.set_locks_refused(true);
  EXPECT_FALSE(surface.lock().has_value());
}

}  // namespace
}  // namespace zarvel
