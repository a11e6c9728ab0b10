// Text on a surface: the renderer's cached mask blitted in the font colour.
#include "display/surface_canvas.h"

#include <cstddef>
#include <cstdint>

namespace zarvel {

TDirectDrawSurfaceCanvas::TDirectDrawSurfaceCanvas(TDirectDrawSurface& surface,
                                                   TextRenderer& renderer, int pixels_per_inch)
    : surface_(surface), renderer_(renderer), pixels_per_inch_(pixels_per_inch) {}

int TDirectDrawSurfaceCanvas::pixel_height() const {
  return (Font.Size * pixels_per_inch_ + 36) / 72;
}

namespace {

enum class CellFill : std::uint8_t { InkOnly, InkAndPaper };

// The mask's rows from `top` to `bottom` and columns from `left` to `right` (already clipped to
// the surface), with the mask's top-left at (x, y) of the surface; the pixel size and the brush
// fixed at compile time.
template <int kBytes, CellFill kFill>
void text_rows(const TextMask& mask, Surface& pixels, int x, int y, int left, int top, int right,
               int bottom, std::uint32_t ink, std::uint32_t paper) {
  for (int row = top; row < bottom; ++row) {
    const std::uint8_t* flags = mask.ink.data() + static_cast<std::size_t>(row) * mask.width;
    std::byte* to = pixels.row(y + row) + (x + left) * kBytes;
    for (int column = left; column < right; ++column, to += kBytes) {
      if (flags[column] != 0) {
        store_pixel<kBytes>(to, ink);
      } else if constexpr (kFill == CellFill::InkAndPaper) {
        store_pixel<kBytes>(to, paper);
      }
    }
  }
}

template <CellFill kFill>
void text_rows_of_format(const TextMask& mask, Surface& pixels, int x, int y, int left, int top,
                         int right, int bottom, std::uint32_t ink, std::uint32_t paper) {
  switch (pixels.bytes_per_pixel()) {
    case 1:
      text_rows<1, kFill>(mask, pixels, x, y, left, top, right, bottom, ink, paper);
      break;
    case 2:
      text_rows<2, kFill>(mask, pixels, x, y, left, top, right, bottom, ink, paper);
      break;
    case 3:
      text_rows<3, kFill>(mask, pixels, x, y, left, top, right, bottom, ink, paper);
      break;
    default:
      text_rows<4, kFill>(mask, pixels, x, y, left, top, right, bottom, ink, paper);
      break;
  }
}

}  // namespace

void TDirectDrawSurfaceCanvas::TextOut(int x, int y, std::string_view text) {
  if (!lock_) {
    lock_ = surface_.lock();
    if (!lock_) return;
  }
  const TextMask& mask = renderer_.render(Font.Name, pixel_height(), text);
  Surface& pixels = lock_->surface();
  const PixelFormat format = pixels.format();
  const bool solid = Brush.Style == TBrushStyle::bsSolid;
  const std::uint32_t ink = raw_for_color(format, pixels.palette(), Font.Color);
  const std::uint32_t paper = solid ? raw_for_color(format, pixels.palette(), Brush.Color) : 0;

  // The part of the mask that lies on the surface, in the mask's own columns and rows; none
  // when the text is wholly off the surface.
  const Rect on_surface =
      Rect{x, y, mask.width, mask.height}.intersected({0, 0, pixels.width(), pixels.height()});
  if (on_surface.empty()) return;
  const int left = on_surface.left - x;
  const int top = on_surface.top - y;
  const int right = left + on_surface.width;
  const int bottom = top + on_surface.height;
  if (solid) {
    text_rows_of_format<CellFill::InkAndPaper>(mask, pixels, x, y, left, top, right, bottom, ink,
                                               paper);
  } else {
    text_rows_of_format<CellFill::InkOnly>(mask, pixels, x, y, left, top, right, bottom, ink,
                                           paper);
  }
}

Rect TDirectDrawSurfaceCanvas::TextRect(int x, int y, std::string_view text) {
  const TextMask& mask = renderer_.render(Font.Name, pixel_height(), text);
  return Rect{x, y, mask.width, mask.height};
}

void TDirectDrawSurfaceCanvas::Release() { lock_.reset(); }

}  // namespace zarvel
