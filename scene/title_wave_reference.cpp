// The reference wave-and-fade draw: one step at a time, in the plainest arithmetic, so that
// anyone can check it line by line against what the draw is meant to do.
#include "scene/title_wave_reference.h"

#include <cmath>
#include <cstdint>
#include <optional>

#include "scene/cos_table.h"

namespace zarvel {
namespace {

// Integer division truncating toward zero, spelled out so that the reader need not remember
// what C++ does with negative operands.
std::int64_t divide_toward_zero(std::int64_t numerator, std::int64_t denominator) {
  // The sign is taken off before dividing and put back after, so -7 / 2 gives -3 and not -4. A
  // zero denominator is not handled here, so callers must rule it out.
  const std::int64_t magnitude =
      (numerator < 0 ? -numerator : numerator) / (denominator < 0 ? -denominator : denominator);
  return (numerator < 0) != (denominator < 0) ? -magnitude : magnitude;
}

std::uint32_t blend_pixel(PixelFormat format, std::uint32_t title, std::uint32_t beneath,
                          int alpha) {
  const PixelFormatTraits& t = traits(format);
  // Callers pass 1 to 254: lower values return before any drawing and higher ones are copied.
  const auto a = static_cast<std::uint32_t>(alpha);
  // At alpha 128, red 200 over red 100 gives (200 * 128 + 100 * 127) / 256 = 149, the fraction
  // dropped.
  const std::uint32_t red =
      (channel8(title, t.red) * a + channel8(beneath, t.red) * (255 - a)) / 256;
  const std::uint32_t green =
      (channel8(title, t.green) * a + channel8(beneath, t.green) * (255 - a)) / 256;
  const std::uint32_t blue =
      (channel8(title, t.blue) * a + channel8(beneath, t.blue) * (256 - a)) / 256;
  return from_channel8(red, t.red) | from_channel8(green, t.green) | from_channel8(blue, t.blue);
}

}  // namespace

void draw_wave_alpha_reference(const TPictureCollectionItem& item, TDirectDrawSurface& destination,
                               int x, int y, int width, int height, int pattern, int amplitude,
                               int wave_length, int phase, int alpha) {
  // The refusals.
  if (!item.ready()) return;
  const std::optional<Rect> rect = item.pattern_rect(pattern);
  if (!rect) return;
  if (alpha <= 0) return;
  if (width <= 0 || height <= 0) return;
  // Dereferenced with no null test of its own, so the ready() check has to come first.
  const TDirectDrawSurface& drawable = *item.drawable();
  if (destination.width() == 0 || destination.height() == 0) return;
  if (drawable.width() == 0 || drawable.height() == 0) return;
  if (rect->width <= 0 || rect->height <= 0) return;
  if (rect->left < 0 || rect->top < 0) return;
  if (rect->left + rect->width > drawable.width()) return;
  if (rect->top + rect->height > drawable.height()) return;
  // Pixels are copied raw and one format's traits serve both surfaces, so the two formats must be
  // equal.
  if (drawable.format() != destination.format()) return;

  // The locks, destination first.
  std::optional<TDirectDrawSurface::Lock> destination_lock = destination.lock();
  if (!destination_lock) return;
  std::optional<TDirectDrawSurface::Lock> source_lock = drawable.lock();
  if (!source_lock) return;
  Surface& target = destination_lock->surface();
  const Surface& source = source_lock->surface();
  const PixelFormat format = target.format();

  // An indexed pixel is a palette index, which cannot be mixed arithmetically, so indexed formats
  // are copied at any alpha above 0.
  const bool copy = traits(format).indexed || alpha >= 255;
  // Source pixels per drawn pixel in 16.16 fixed point. Rounding down keeps the last column inside
  // the pattern: 100 pixels drawn 200 wide step by 32768, and column 199 reads source column 99.
  const std::int64_t x_step = divide_toward_zero(std::int64_t{rect->width} * 65536, width);
  const std::int64_t y_step = divide_toward_zero(std::int64_t{rect->height} * 65536, height);
  // One cycle is 256 steps, so a wave length of 64 advances 4 steps a row. A length of 0 gives
  // every row the same offset instead of dividing by zero.
  const std::int64_t wave_step =
      wave_length == 0 ? 0 : divide_toward_zero(std::int64_t{256} * 65536, wave_length);

  for (int surface_y = 0; surface_y < target.height(); ++surface_y) {
    const std::int64_t r = std::int64_t{surface_y} - y;
    // Rows outside the drawn height are skipped here, which also clips the picture to the surface.
    if (r < 0 || r >= height) continue;
    const std::int64_t wave =
        divide_toward_zero(std::int64_t{phase} * 65536 + r * wave_step, 65536);
    // Keeps the angle within 0 to 255 for negative waves too: -1 becomes 255.
    const std::int64_t k = wave & 0xFF;
    const double shift = static_cast<double>(amplitude) * sine_of(static_cast<int>(k));
    const std::int64_t offset = std::lround(shift);
    // The wave moves whole rows sideways; it changes neither the row's width nor the source row it
    // reads.
    const std::int64_t row_left = std::int64_t{x} + offset;
    const int source_y = rect->top + static_cast<int>(divide_toward_zero(r * y_step, 65536));

    for (int surface_x = 0; surface_x < target.width(); ++surface_x) {
      const std::int64_t i = std::int64_t{surface_x} - row_left;
      if (i < 0 || i >= width) continue;
      const int source_x = rect->left + static_cast<int>(divide_toward_zero(i * x_step, 65536));
      const std::uint32_t title = source.pixel(source_x, source_y);
      // Key-coloured title pixels leave the destination as it was, in the copying case as well.
      if (is_color_key(format, title)) continue;
      if (copy) {
        target.set_pixel(surface_x, surface_y, title);
      } else {
        target.set_pixel(surface_x, surface_y,
                         blend_pixel(format, title, target.pixel(surface_x, surface_y), alpha));
      }
    }
  }
}

}  // namespace zarvel
