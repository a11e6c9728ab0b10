// The canvas's text: exact pixels in every format against a slow reference, clipped at every
// edge (negative positions, text wider and taller than the surface, text wholly off it), with
// a clear and a solid brush, and the palette entries an indexed surface writes.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "display/direct_draw_surface.h"
#include "display/surface_canvas.h"
#include "pixels/colors.h"
#include "tests/support/pixel_format_names.h"

namespace zarvel {
namespace {

// Ink in an irregular pattern, so that a row or a column taken from the wrong place shows: the
// mask is 3 columns a character plus one, and 7 rows.
class PatternTextRenderer final : public TextRenderer {
 public:
  const TextMask& render(std::string_view, int, std::string_view text) override {
    mask_.width = static_cast<int>(text.size()) * 3 + 1;
    mask_.height = 7;
    mask_.ink.assign(static_cast<std::size_t>(mask_.width * mask_.height), 0);
    for (int y = 0; y < mask_.height; ++y) {
      for (int x = 0; x < mask_.width; ++x) {
        mask_.ink[static_cast<std::size_t>(y * mask_.width + x)] = (x * 3 + y * 5) % 7 < 3 ? 1 : 0;
      }
    }
    return mask_;
  }
  const TextMask& mask() const { return mask_; }

 private:
  TextMask mask_;
};

constexpr Rgb kInk{255, 255, 255};
constexpr Rgb kPaper{0, 0, 255};

// Every pixel a value of its own (within the format's bytes), so that a stray write shows.
void fill_with_pattern(Surface& surface) {
  const int bytes = surface.bytes_per_pixel();
  for (int y = 0; y < surface.height(); ++y) {
    for (int x = 0; x < surface.width(); ++x) {
      std::uint32_t value = static_cast<std::uint32_t>(x * 37 + y * 101 + 5) & 0xFFu;
      for (int b = 1; b < bytes; ++b) value |= (value & 0xFFu) << (8 * b);
      surface.set_pixel(x, y, value);
    }
  }
}

// A palette that holds the ink and the paper at entries of their own, for indexed surfaces.
Palette test_palette() {
  Palette palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    palette[i] = {static_cast<std::uint8_t>(i), 17, 99};
  }
  palette[37] = kInk;
  palette[200] = kPaper;
  return palette;
}

// The slow reference: every mask pixel that falls on the surface, one at a time.
Surface reference_text(const Surface& before, const TextMask& mask, int x, int y, bool solid) {
  Surface expected = before;
  const std::uint32_t ink = raw_for_color(before.format(), before.palette(), kInk);
  const std::uint32_t paper = raw_for_color(before.format(), before.palette(), kPaper);
  for (int row = 0; row < mask.height; ++row) {
    for (int column = 0; column < mask.width; ++column) {
      const long long sx = static_cast<long long>(x) + column;
      const long long sy = static_cast<long long>(y) + row;
      if (sx < 0 || sy < 0 || sx >= before.width() || sy >= before.height()) continue;
      const bool inked = mask.ink[static_cast<std::size_t>(row * mask.width + column)] != 0;
      if (inked) {
        expected.set_pixel(static_cast<int>(sx), static_cast<int>(sy), ink);
      } else if (solid) {
        expected.set_pixel(static_cast<int>(sx), static_cast<int>(sy), paper);
      }
    }
  }
  return expected;
}

struct Placement {
  std::string_view what;
  int width;  // the surface's size; the text "ABCD" is 13 x 7
  int height;
  int x;
  int y;
};

constexpr Placement kPlacements[] = {
    {"inside", 20, 10, 2, 1},
    {"cut at the right and the bottom", 20, 10, 11, 6},
    {"negative position", 20, 10, -5, -3},
    {"wider and taller than the surface", 9, 4, -2, -1},
    {"wider and taller, from the top-left corner", 9, 4, 0, 0},
    {"one column and one row on the surface", 20, 10, -12, -6},
    {"just off the left", 20, 10, -13, 0},
    {"just off the top", 20, 10, 0, -7},
    {"just off the right", 20, 10, 20, 0},
    {"just off the bottom", 20, 10, 0, 10},
    {"far off to the top-left", 20, 10, INT_MIN, INT_MIN},
    {"far off to the bottom-right", 20, 10, INT_MAX, INT_MAX},
};

class CanvasText : public ::testing::TestWithParam<PixelFormat> {};

TEST_P(CanvasText, MatchesTheReferenceWhereverItIsWritten) {
  for (const TBrushStyle style : {TBrushStyle::bsClear, TBrushStyle::bsSolid}) {
    for (const Placement& placement : kPlacements) {
      const bool solid = style == TBrushStyle::bsSolid;
      SCOPED_TRACE(std::string(placement.what) + (solid ? ", solid brush" : ", clear brush"));
      TDirectDrawSurface surface(placement.width, placement.height, GetParam());
      surface.pixels().palette() = test_palette();
      fill_with_pattern(surface.pixels());
      const Surface before = surface.pixels();

      PatternTextRenderer renderer;
      TDirectDrawSurfaceCanvas canvas(surface, renderer, 96);
      canvas.Brush.Style = style;
      canvas.Brush.Color = kPaper;
      canvas.Font.Color = kInk;
      canvas.TextOut(placement.x, placement.y, "ABCD");
      canvas.Release();
      ASSERT_EQ(renderer.mask().width, 13);

      const Surface expected =
          reference_text(before, renderer.mask(), placement.x, placement.y, solid);
      for (int y = 0; y < placement.height; ++y) {
        for (int x = 0; x < placement.width; ++x) {
          ASSERT_EQ(surface.pixels().pixel(x, y), expected.pixel(x, y)) << "at " << x << "," << y;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, CanvasText, ::testing::ValuesIn(kAllPixelFormats),
                         format_test_name);

TEST(CanvasTextOnAnIndexedSurface, WritesThePaletteEntriesOfTheInkAndTheBrush) {
  TDirectDrawSurface surface(16, 8, PixelFormat::Indexed8);
  surface.pixels().palette() = test_palette();
  surface.pixels().fill(3);
  PatternTextRenderer renderer;
  TDirectDrawSurfaceCanvas canvas(surface, renderer, 96);
  canvas.Brush.Color = kPaper;
  canvas.Font.Color = kInk;
  canvas.TextOut(-1, 2, "AB");  // 7 x 7, its first column off the surface
  canvas.Release();
  const TextMask& mask = renderer.mask();
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) {
      std::uint32_t expected = 3;
      const int column = x + 1;
      const int row = y - 2;
      if (column < mask.width && row >= 0 && row < mask.height) {
        expected = mask.ink[static_cast<std::size_t>(row * mask.width + column)] != 0 ? 37 : 200;
      }
      EXPECT_EQ(surface.pixels().pixel(x, y), expected) << "at " << x << "," << y;
    }
  }
}

TEST(CanvasTextOnALostSurface, DrawsNothing) {
  TDirectDrawSurface surface(8, 8, PixelFormat::Rgb565);
  surface.pixels().fill(9);
  surface.set_lost(true);
  PatternTextRenderer renderer;
  TDirectDrawSurfaceCanvas canvas(surface, renderer, 96);
  canvas.TextOut(0, 0, "A");
  EXPECT_FALSE(canvas.holds_surface());
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) EXPECT_EQ(surface.pixels().pixel(x, y), 9u);
  }
}

}  // namespace
}  // namespace zarvel
