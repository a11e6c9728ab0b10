// TPictureCollectionItem: one picture of the image list with its settings, its patterns and
// the drawable made from it in the back surface's format while the drawing surface is set up.
#pragma once

#include <optional>
#include <string>

#include "display/direct_draw_surface.h"
#include "pixels/picture.h"

namespace zarvel {

class TPictureCollectionItem {
 public:
  std::string Name;
  int PatternWidth = 0;
  int PatternHeight = 0;
  bool SystemMemory = false;
  bool Transparent = true;
  Rgb TransparentColor{};  // clBlack
  Picture picture;

  // The pattern size: PatternWidth and PatternHeight where above 0, else the picture's.
  int width() const { return PatternWidth > 0 ? PatternWidth : picture.width; }
  int height() const { return PatternHeight > 0 ? PatternHeight : picture.height; }
  int pattern_count() const;
  // The pattern's rectangle on the picture; nullopt for a number that is no pattern.
  std::optional<Rect> pattern_rect(int pattern) const;

  // Ready for drawing: a drawable has been made since the surface was set up or restored.
  bool ready() const { return drawable_.has_value(); }
  const TDirectDrawSurface* drawable() const { return drawable_ ? &*drawable_ : nullptr; }

  // The picture's colours converted to `format` (nearest palette entry for indexed surfaces);
  // transparent icon pixels and black become the colour key.
  void make_drawable(PixelFormat format, const Palette& palette);
  void drop_drawable() { drawable_.reset(); }

  // The colour-keyed draw of one pattern with its top-left at (x, y), clipped to `destination`.
  // Does nothing when not ready or when `pattern` is no pattern of this item.
  void Draw(TDirectDrawSurface& destination, int x, int y, int pattern) const;

 private:
  std::optional<TDirectDrawSurface> drawable_;
};

}  // namespace zarvel
