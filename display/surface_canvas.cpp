// Text on a surface: the renderer's cached mask blitted in the font colour.
#include "display/surface_canvas.h"

#include <algorithm>

namespace zarvel {

TDirectDrawSurfaceCanvas::TDirectDrawSurfaceCanvas(TDirectDrawSurface& surface,
                                                   TextRenderer& renderer, int pixels_per_inch)
    : surface_(surface), renderer_(renderer), pixels_per_inch_(pixels_per_inch) {}

int TDirectDrawSurfaceCanvas::pixel_height() const {
  return (Font.Size * pixels_per_inch_ + 36) / 72;
}

void TDirectDrawSurfaceCanvas::TextOut(int x, int y, std::string_view text) {
  if (!lock_) {
    lock_ = surface_.lock();
    if (!lock_) return;
  }
  const TextMask& mask = renderer_.render(Font.Name, pixel_height(), text);
  Surface& pixels = lock_->surface();
  const PixelFormat format = pixels.format();
  const int bytes = pixels.bytes_per_pixel();
  const bool solid = Brush.Style == TBrushStyle::bsSolid;
  const std::uint32_t ink = raw_for_color(format, pixels.palette(), Font.Color);
  const std::uint32_t paper = solid ? raw_for_color(format, pixels.palette(), Brush.Color) : 0;

  const int left = std::max(0, -x);
  const int top = std::max(0, -y);
  const int right = std::min(mask.width, pixels.width() - x);
  const int bottom = std::min(mask.height, pixels.height() - y);
  for (int row = top; row < bottom; ++row) {
    const std::uint8_t* flags = mask.ink.data() + static_cast<std::size_t>(row) * mask.width;
    std::byte* to = pixels.row(y + row) + (x + left) * bytes;
    for (int column = left; column < right; ++column, to += bytes) {
      if (flags[column] != 0) {
        store_pixel(to, bytes, ink);
      } else if (solid) {
        store_pixel(to, bytes, paper);
      }
    }
  }
}

void TDirectDrawSurfaceCanvas::Release() { lock_.reset(); }

}  // namespace zarvel
