// TDirectDrawSurfaceCanvas: text output on a drawing surface. It takes the surface (locks it)
// when first drawn on and must be released before the surface is presented.
#pragma once

#include <string>
#include <string_view>

#include "display/direct_draw_surface.h"
#include "platform/text_renderer.h"

namespace zarvel {

enum class TBrushStyle : std::uint8_t { bsSolid, bsClear };

struct TFont {
  std::string Name = "MS Sans Serif";
  Rgb Color{0, 0, 0};  // clWindowText
  int Size = 8;        // points
};

struct TBrush {
  TBrushStyle Style = TBrushStyle::bsSolid;
  Rgb Color{255, 255, 255};  // clWhite
};

class TDirectDrawSurfaceCanvas {
 public:
  TDirectDrawSurfaceCanvas(TDirectDrawSurface& surface, TextRenderer& renderer,
                           int pixels_per_inch);

  TFont Font;
  TBrush Brush;

  // The line with the top-left of its first character cell at (x, y), clipped to the
  // surface; with a solid brush its cells are filled first. Nothing is drawn while the
  // surface cannot be taken (its memory lost).
  void TextOut(int x, int y, std::string_view text);
  // The rectangle TextOut(x, y, text) may write with the font as it is now (before clipping).
  Rect TextRect(int x, int y, std::string_view text);

  // Gives the surface back, so that it can be presented.
  void Release();
  bool holds_surface() const { return lock_.has_value(); }

  // The character height asked of the renderer: Size points at the screen's resolution,
  // rounded to the nearest pixel (5 for 4 points at 96 pixels per inch).
  int pixel_height() const;

 private:
  TDirectDrawSurface& surface_;
  TextRenderer& renderer_;
  int pixels_per_inch_;
  std::optional<TDirectDrawSurface::Lock> lock_;
};

}  // namespace zarvel
