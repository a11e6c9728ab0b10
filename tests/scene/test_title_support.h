// Small pictures, surfaces and pixel probes shared by the tests of the title's draw.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "display/direct_draw_surface.h"
#include "display/picture_collection_item.h"

namespace zarvel::title_test {

inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kLightGrey{192, 192, 192};
inline constexpr Rgb kGrey{128, 128, 128};
inline constexpr Rgb kRed{255, 0, 0};
inline constexpr Rgb kGreen{0, 255, 0};
inline constexpr Rgb kBlue{0, 0, 255};

// The title's sideways shift of rows 0 to 52 with amplitude 7 and wave length 75, at
// TitlePhase 0 (wave phase 0) and at TitlePhase 32 (wave phase 64).
inline constexpr int kOffsetsAtTitlePhase0[53] = {
    0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6,  6,  6,  7,  7,  7,  7,  7,  7,  7,  7,  7,  6,  6, 6,
    5, 5, 5, 4, 4, 3, 3, 2, 2, 1, 0, 0, -1, -1, -2, -3, -3, -4, -4, -5, -5, -5, -6, -6, -6, -7};
inline constexpr int kOffsetsAtTitlePhase32[53] = {
    7,  7,  7,  7,  7,  6,  6,  6,  6,  5,  5,  4,  4,  3,  3,  2,  2,  1,
    1,  0,  -1, -1, -2, -2, -3, -3, -4, -4, -5, -5, -6, -6, -6, -6, -7, -7,
    -7, -7, -7, -7, -7, -7, -7, -6, -6, -6, -5, -5, -5, -4, -4, -3, -3};

// The raw value the scene clears the back surface to.
inline constexpr std::uint32_t kBackground = 100;

// A palette for indexed surfaces: black first, so that black is raw 0 there too, then the
// colours above, the rest black.
inline Palette test_palette() {
  Palette palette{};
  palette[1] = kWhite;
  palette[2] = kRed;
  palette[3] = kGreen;
  palette[4] = kBlue;
  palette[5] = kLightGrey;
  palette[6] = kGrey;
  return palette;
}

// An image item whose picture is `width` x `height`, with `colors` as its colour table and
// `index_of(x, y)` as its pixels, and whose drawable is made in `format`.
inline TPictureCollectionItem make_item(int width, int height, const std::vector<Rgb>& colors,
                                        const std::function<int(int, int)>& index_of,
                                        PixelFormat format) {
  TPictureCollectionItem item;
  item.Name = "Title";
  item.picture.width = width;
  item.picture.height = height;
  item.picture.bits_per_pixel = 8;
  for (const Rgb& c : colors) item.picture.colors.push_back({c.blue, c.green, c.red, 0});
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      item.picture.indices.push_back(static_cast<std::uint8_t>(index_of(x, y)));
    }
  }
  item.make_drawable(format, test_palette());
  return item;
}

// A picture of one colour, black where `clear(x, y)` holds.
inline TPictureCollectionItem make_solid_item(int width, int height, Rgb color, PixelFormat format,
                                              const std::function<bool(int, int)>& clear = {}) {
  return make_item(
      width, height, {kBlack, color}, [&](int x, int y) { return clear && clear(x, y) ? 0 : 1; },
      format);
}

inline TDirectDrawSurface make_surface(int width, int height, PixelFormat format,
                                       std::uint32_t fill = kBackground) {
  TDirectDrawSurface surface(width, height, format);
  surface.pixels().palette() = test_palette();
  surface.pixels().fill(fill);
  return surface;
}

// Reads or overwrites a raw pixel of an item's drawable, for values no picture converts to
// (a 32-bit pixel with its top byte set, say). Takes and releases the drawable's lock.
inline void set_drawable_pixel(const TPictureCollectionItem& item, int x, int y,
                               std::uint32_t raw) {
  auto lock = item.drawable()->lock();
  lock->surface().set_pixel(x, y, raw);
}
inline std::uint32_t drawable_pixel(const TPictureCollectionItem& item, int x, int y) {
  return item.drawable()->pixels().pixel(x, y);
}

// The columns of one surface row whose pixel is no longer `background`.
inline std::vector<int> changed_columns(const TDirectDrawSurface& surface, int row,
                                        std::uint32_t background = kBackground) {
  std::vector<int> columns;
  for (int x = 0; x < surface.width(); ++x) {
    if (surface.pixels().pixel(x, row) != background) columns.push_back(x);
  }
  return columns;
}

inline std::vector<std::byte> bytes_of(const TDirectDrawSurface& surface) {
  const auto bytes = surface.pixels().bytes();
  return {bytes.begin(), bytes.end()};
}

}  // namespace zarvel::title_test
