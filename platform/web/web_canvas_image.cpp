// The canvas's pixels, converted where they changed and put with putImageData.
#include "platform/web/web_canvas_image.h"

#include <emscripten.h>

#include <algorithm>
#include <cstddef>

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

namespace zarvel {
namespace {

static_assert(sizeof(Rect) == 4 * sizeof(int), "the page reads a Rect as four 32-bit ints");

// Puts `count` rectangles of the image at `pixels` (`width` x `height` R, G, B, A pixels) on
// the page's canvas, each at its own place. The ImageData over the program's memory is made
// once and kept on Module; it is made again only when that memory has grown (which replaces
// its buffer) or the image has moved.
// clang-format off
EM_JS(void, zarvel_put_canvas, (const void* pixels, int width, int height, const Rect* rects, int count), {
  var kept = Module['zarvelCanvasImage'];
  var canvas = Module['canvas'];
  if (!kept || kept.canvas !== canvas || kept.at !== pixels || kept.image.data.buffer !== HEAPU8.buffer) {
    kept = Module['zarvelCanvasImage'] = {
      canvas: canvas,
      context: canvas.getContext('2d'),
      at: pixels,
      image: new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4), width, height)
    };
  }
  for (var i = 0; i < count; ++i) {
    var rect = (rects >> 2) + 4 * i;
    kept.context.putImageData(kept.image, 0, 0, HEAP32[rect], HEAP32[rect + 1], HEAP32[rect + 2], HEAP32[rect + 3]);
  }
});
// clang-format on

// 0x00RRGGBB (the program's displayed colour) as the canvas's R, G, B, A bytes, opaque.
constexpr std::uint32_t canvas_word(std::uint32_t xrgb) {
  return 0xFF000000u | ((xrgb & 0xFFu) << 16) | (xrgb & 0xFF00u) | ((xrgb >> 16) & 0xFFu);
}

// A row of `count` Xrgb8888 pixels as canvas words: four at a time where the build has
// WebAssembly's vectors (R and B swapped by one byte shuffle, the alpha byte set by an or).
void canvas_row(const std::byte* from, std::uint32_t* to, int count) {
  int column = 0;
#if defined(__wasm_simd128__)
  const v128_t opaque = wasm_i32x4_splat(static_cast<int>(0xFF000000u));
  for (; column + 4 <= count; column += 4) {
    const v128_t xrgb = wasm_v128_load(from + static_cast<std::ptrdiff_t>(column) * 4);
    const v128_t rgb = wasm_i8x16_shuffle(xrgb, xrgb, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    wasm_v128_store(to + column, wasm_v128_or(rgb, opaque));
  }
#endif
  for (; column < count; ++column)
    to[column] = canvas_word(load_pixel<4>(from + static_cast<std::ptrdiff_t>(column) * 4));
}

}  // namespace

CanvasImage::CanvasImage(int width, int height)
    : width_(width > 0 ? width : 0),
      height_(height > 0 ? height : 0),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) {
  parts_.reserve(Damage::kCapacity);
}

void CanvasImage::convert(const Surface& back, int x, int y, Rect part) {
  // The part's place on the canvas, clipped to it, and back in the surface's pixels.
  const Rect place = Rect{x + part.left, y + part.top, part.width, part.height}.intersected(
      Rect{0, 0, width_, height_});
  if (place.empty()) return;
  const Rect source{place.left - x, place.top - y, place.width, place.height};
  std::uint32_t* first = pixels_.data() + static_cast<std::ptrdiff_t>(place.top) * width_ + place.left;
  if (back.format() == PixelFormat::Xrgb8888) {
    // The usual surface, its words already 0x00RRGGBB (with whatever its top byte holds): in
    // one pass.
    for (int row = 0; row < place.height; ++row) {
      const std::byte* from =
          back.row(source.top + row) + static_cast<std::ptrdiff_t>(source.left) * 4;
      canvas_row(from, first + static_cast<std::ptrdiff_t>(row) * width_, place.width);
    }
  } else {
    // Any other through the program's own conversion to 0x00RRGGBB words, in place.
    convert_rect_to_xrgb8888(back, source, reinterpret_cast<std::byte*>(first), width_ * 4);
    for (int row = 0; row < place.height; ++row) {
      std::uint32_t* word = first + static_cast<std::ptrdiff_t>(row) * width_;
      for (std::uint32_t* end = word + place.width; word != end; ++word) *word = canvas_word(*word);
    }
  }
  parts_.push_back(place);
}

void CanvasImage::fill_buffer(Rgb color) {
  const std::uint32_t word = canvas_word((std::uint32_t{color.red} << 16) |
                                         (std::uint32_t{color.green} << 8) | color.blue);
  std::fill(pixels_.begin(), pixels_.end(), word);
}

void CanvasImage::show(const Surface& back, int x, int y, Rgb background, const Damage& changed) {
  const Placement placement{x, y, back.width(), back.height(), background};
  const bool partial = last_valid_ && placement == last_ && !changed.whole() &&
                       changed.width() == back.width() && changed.height() == back.height();
  parts_.clear();
  if (partial) {
    for (const Rect& part : changed.rects()) convert(back, x, y, part);
    put(parts_);
  } else {
    fill_buffer(background);
    convert(back, x, y, Rect{0, 0, back.width(), back.height()});
    const Rect whole{0, 0, width_, height_};
    put(std::span<const Rect>(&whole, 1));
  }
  last_ = placement;
  last_valid_ = true;
}

void CanvasImage::fill(Rgb color) {
  fill_buffer(color);
  const Rect whole{0, 0, width_, height_};
  put(std::span<const Rect>(&whole, 1));
  last_valid_ = false;
}

void CanvasImage::put(std::span<const Rect> parts) const {
  if (pixels_.empty() || parts.empty()) return;
  zarvel_put_canvas(pixels_.data(), width_, height_, parts.data(), static_cast<int>(parts.size()));
}

}  // namespace zarvel
