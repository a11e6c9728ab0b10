// Patterns, drawables and the colour-keyed draw of an image list item.
#include "display/picture_collection_item.h"

namespace zarvel {

int TPictureCollectionItem::pattern_count() const {
  if (picture.width <= 0 || picture.height <= 0) return 0;
  // Only whole patterns count: a picture 100 wide with PatternWidth 32 has 3 across, and its last
  // 4 columns belong to none. A pattern larger than the picture gives 0.
  const int across = PatternWidth > 0 ? picture.width / PatternWidth : 1;
  const int down = PatternHeight > 0 ? picture.height / PatternHeight : 1;
  return across * down;
}

std::optional<Rect> TPictureCollectionItem::pattern_rect(int pattern) const {
  // This also guards the division below, since an `across` of 0 makes the count 0 and every number
  // is turned away here.
  if (pattern < 0 || pattern >= pattern_count()) return std::nullopt;
  const int across = PatternWidth > 0 ? picture.width / PatternWidth : 1;
  // Patterns run left to right, then down: with 3 across at 32 by 32, pattern 4 starts at (32,
  // 32).
  return Rect{(pattern % across) * width(), (pattern / across) * height(), width(), height()};
}

void TPictureCollectionItem::make_drawable(PixelFormat format, const Palette& palette) {
  TDirectDrawSurface surface(picture.width, picture.height, format);
  Surface& pixels = surface.pixels();
  pixels.palette() = palette;
  // Convert each colour of the picture's table once, then map the pixels through it.
  std::uint32_t raw_of_index[256] = {};
  for (std::size_t i = 0; i < picture.colors.size() && i < 256; ++i) {
    const ColorTableEntry& c = picture.colors[i];
    raw_of_index[i] = raw_for_color(format, palette, Rgb{c.red, c.green, c.blue});
  }
  const std::uint32_t key = raw_for_color(format, palette, TransparentColor);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) +
                             static_cast<std::size_t>(x);
      // An empty mask means no pixel is clear, so it must be tested before it is indexed.
      const bool clear = !picture.transparent.empty() && picture.transparent[at] != 0;
      pixels.set_pixel(x, y, clear ? key : raw_of_index[picture.indices[at]]);
    }
  }
  // Stored only once complete, so an exception on the way leaves the previous drawable in place.
  drawable_.emplace(std::move(surface));
}

void TPictureCollectionItem::Draw(TDirectDrawSurface& destination, int x, int y,
                                  int pattern) const {
  if (!drawable_) return;
  const std::optional<Rect> rect = pattern_rect(pattern);
  if (!rect) return;
  // Nothing is drawn while the destination is locked, and a canvas keeps its lock from TextOut
  // until Release.
  destination.draw_keyed(*drawable_, *rect, x, y);
}

}  // namespace zarvel
