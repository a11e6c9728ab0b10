// The fast wave-and-fade draw: the checks and the row geometry once per call and per row, and
// one row loop per pixel format, drawing mode and sampling, chosen once per call; one-to-one
// rows (the program's own title) go 16 bytes at a time (title_rows.h).
#include "scene/title_wave.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

#include "scene/cos_table.h"
#include "scene/title_rows.h"

namespace zarvel {
namespace {

// One in 16.16 fixed point: the steps below count source pixels in 65536ths.
constexpr std::int64_t kFixedOne = 65536;

enum class DrawMode : std::uint8_t { Copy, Blend };

// One-to-one rows read consecutive source pixels; scaled rows step through the source in
// 16.16 fixed point. The program's own title is always drawn one to one.
enum class Sampling : std::uint8_t { OneToOne, Scaled };

// What one row loop needs: the picture row, where drawing starts on the surface, how many
// pixels to draw, and which title column the first of them shows.
struct RowJob {
  const std::byte* source_row;
  std::byte* destination;
  int count;
  int pattern_left;
  std::int64_t first_index;  // i of the first drawn pixel, counted from the row's unclipped start
  std::int64_t x_step;
};

// One pixel: left alone where the title shows the colour key, else copied or blended. Forced
// inline, as it is the body of every row loop.
template <PixelFormat kFormat, DrawMode kMode>
[[gnu::always_inline]] inline void put_pixel(const std::byte* from, std::byte* to,
                                             const BlendWeights& weights) {
  constexpr int kBytes = traits(kFormat).bytes_per_pixel;
  const std::uint32_t title = load_pixel<kBytes>(from);
  if constexpr (kMode == DrawMode::Copy) {
    // Letters switch between key and colour every few pixels, too often for the branch
    // predictor; a copy is cheap enough to choose by a select and write the pixel back either
    // way (measured: 8-bit copies take two thirds of the time of the branching loop).
    const std::uint32_t beneath = load_pixel<kBytes>(to);
    store_pixel<kBytes>(to, is_color_key(kFormat, title) ? beneath : title);
  } else {
    // A blend costs more than a mispredicted branch, so the key still skips it.
    if (is_color_key(kFormat, title)) return;
    store_pixel<kBytes>(to, blend_pixel<kFormat>(title, load_pixel<kBytes>(to), weights));
  }
}

// On x86-64 Linux with GCC, each row loop is made twice, for the baseline and for machines with
// AVX2, picked once when the program is loaded: the same 16-byte steps, in AVX's encoding,
// which needs no copies of the registers that SSE2's overwrites (a fifth fewer instructions).
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__)
#define ZARVEL_ROW_CLONES [[gnu::target_clones("avx2", "default")]]
#else
#define ZARVEL_ROW_CLONES
#endif

template <PixelFormat kFormat, DrawMode kMode, Sampling kSampling>
[[gnu::always_inline]] inline void draw_row(const RowJob& job, const BlendWeights& weights) {
  constexpr int kBytes = traits(kFormat).bytes_per_pixel;
  std::byte* to = job.destination;
  if constexpr (kSampling == Sampling::OneToOne) {
    const std::byte* from =
        job.source_row + (job.pattern_left + static_cast<std::ptrdiff_t>(job.first_index)) * kBytes;
    if constexpr (kMode == DrawMode::Copy) {
      copy_row<kFormat>(from, to, job.count);
    } else {
      blend_row<kFormat>(from, to, job.count, weights);
    }
  } else {
    // i * x step never exceeds the pattern width * 65536, so 64 bits always hold it.
    std::int64_t position = job.first_index * job.x_step;
    for (int n = 0; n < job.count; ++n, position += job.x_step, to += kBytes) {
      const std::byte* from =
          job.source_row +
          (job.pattern_left + static_cast<std::ptrdiff_t>(position / kFixedOne)) * kBytes;
      put_pixel<kFormat, kMode>(from, to, weights);
    }
  }
}

// What every row of a call shares.
struct RowsJob {
  const Surface* source;
  Surface* target;
  Rect rect;
  int x, y, width;
  std::int64_t first_row, end_row;
  std::int64_t phase, wave_step, x_step, y_step;
  int amplitude;
  BlendWeights weights;
};

// Every row of the title: its wave's offset, its cut at the surface's sides, then its pixels.
template <PixelFormat kFormat, DrawMode kMode, Sampling kSampling>
ZARVEL_ROW_CLONES void draw_rows(const RowsJob& rows) {
  constexpr int kBytes = traits(kFormat).bytes_per_pixel;
  const int surface_width = rows.target->width();
  // Rows keep their number r counted from the title's first row however many are cut off above,
  // so the wave of a row does not depend on where the surface begins.
  for (std::int64_t r = rows.first_row; r < rows.end_row; ++r) {
    const std::int64_t k = ((rows.phase * kFixedOne + r * rows.wave_step) / kFixedOne) & 0xFF;
    const long offset = std::lround(rows.amplitude * sine_of(static_cast<int>(k)));
    const std::int64_t row_left = static_cast<std::int64_t>(rows.x) + offset;
    // A row that starts beyond the int range is wholly off the surface (its width is an int).
    if (row_left < std::numeric_limits<int>::min() || row_left > std::numeric_limits<int>::max()) {
      continue;
    }
    const Rect shown = Rect{static_cast<int>(row_left), 0, rows.width, 1}.intersected(
        {0, 0, surface_width, 1});
    if (shown.empty()) continue;
    const std::int64_t begin = shown.left;
    const std::int64_t end = begin + shown.width;
    const int source_y = rows.rect.top + static_cast<int>(r * rows.y_step / kFixedOne);
    const RowJob job{
        rows.source->row(source_y),
        rows.target->row(static_cast<int>(r + rows.y)) + static_cast<std::ptrdiff_t>(begin) * kBytes,
        static_cast<int>(end - begin),
        rows.rect.left,
        begin - row_left,
        rows.x_step};
    draw_row<kFormat, kMode, kSampling>(job, rows.weights);
  }
}

using RowDrawer = void (*)(const RowsJob&);

template <PixelFormat kFormat, DrawMode kMode>
RowDrawer pick_sampling(Sampling sampling) {
  return sampling == Sampling::OneToOne ? &draw_rows<kFormat, kMode, Sampling::OneToOne>
                                        : &draw_rows<kFormat, kMode, Sampling::Scaled>;
}

template <PixelFormat kFormat>
RowDrawer pick_mode(DrawMode mode, Sampling sampling) {
  // Indexed pixels are never blended, so that loop is not even made.
  if constexpr (traits(kFormat).indexed) {
    return pick_sampling<kFormat, DrawMode::Copy>(sampling);
  } else {
    return mode == DrawMode::Copy ? pick_sampling<kFormat, DrawMode::Copy>(sampling)
                                  : pick_sampling<kFormat, DrawMode::Blend>(sampling);
  }
}

RowDrawer pick_row_drawer(PixelFormat format, DrawMode mode, Sampling sampling) {
  switch (format) {
    case PixelFormat::Indexed8:
      return pick_mode<PixelFormat::Indexed8>(mode, sampling);
    case PixelFormat::Rgb555:
      return pick_mode<PixelFormat::Rgb555>(mode, sampling);
    case PixelFormat::Rgb565:
      return pick_mode<PixelFormat::Rgb565>(mode, sampling);
    case PixelFormat::Rgb888:
      return pick_mode<PixelFormat::Rgb888>(mode, sampling);
    case PixelFormat::Xrgb8888:
      return pick_mode<PixelFormat::Xrgb8888>(mode, sampling);
  }
  return nullptr;
}

bool inside(const Rect& rect, const TDirectDrawSurface& surface) {
  return rect.width > 0 && rect.height > 0 && rect.left >= 0 && rect.top >= 0 &&
         rect.width <= surface.width() - rect.left && rect.height <= surface.height() - rect.top;
}

}  // namespace

void draw_wave_alpha(const TPictureCollectionItem& item, TDirectDrawSurface& destination, int x,
                     int y, int width, int height, int pattern, int amplitude, int wave_length,
                     int phase, int alpha) {
  const TDirectDrawSurface* drawable = item.drawable();
  if (!item.ready() || drawable == nullptr) return;
  const std::optional<Rect> found = item.pattern_rect(pattern);
  if (!found) return;
  const Rect rect = *found;
  // A negative size would draw nothing anyway (no rows, no columns); it is refused here with
  // the zero sizes so that the steps below only ever divide by a positive size.
  if (alpha <= 0 || width <= 0 || height <= 0) return;
  if (destination.width() <= 0 || destination.height() <= 0) return;
  if (drawable->width() <= 0 || drawable->height() <= 0) return;
  if (!inside(rect, *drawable)) return;
  require_same_format(drawable->format(), destination.format());

  // The destination first, then the picture; whichever lock is taken is released on return.
  const std::optional<TDirectDrawSurface::Lock> destination_lock = destination.lock();
  if (!destination_lock) return;
  const std::optional<TDirectDrawSurface::Lock> source_lock = drawable->lock();
  if (!source_lock) return;
  Surface& target = destination_lock->surface();
  const Surface& source = source_lock->surface();

  const DrawMode mode =
      traits(target.format()).indexed || alpha >= 255 ? DrawMode::Copy : DrawMode::Blend;
  const std::int64_t x_step = rect.width * kFixedOne / width;
  const std::int64_t y_step = rect.height * kFixedOne / height;
  const std::int64_t wave_step = wave_length == 0 ? 0 : 256 * kFixedOne / wave_length;
  const Sampling sampling = x_step == kFixedOne ? Sampling::OneToOne : Sampling::Scaled;
  const RowDrawer draw = pick_row_drawer(target.format(), mode, sampling);
  // Blend mode only ever sees alpha from 1 to 254; copy mode ignores the weights.
  const int weight = std::min(alpha, 255);
  const BlendWeights weights = blend_weights(weight);
  // Rows keep their number r counted from the title's first row however many are cut off above,
  // so the wave of a row does not depend on where the surface begins.
  const Rect rows =
      Rect{0, y, target.width(), height}.intersected({0, 0, target.width(), target.height()});
  if (rows.empty()) return;
  const std::int64_t first_row = std::int64_t{rows.top} - y;
  const std::int64_t end_row = first_row + rows.height;
  draw(RowsJob{&source, &target, rect, x, y, width, first_row, end_row, phase, wave_step, x_step,
               y_step, amplitude, weights});
}

}  // namespace zarvel
