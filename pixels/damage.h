// The parts of a surface that changed since it was last shown: a few rectangles, or the whole
// surface. The frame step adds what it redraws (the fists' old and new places, the title, the
// caption); whatever replaces or recolours every pixel (a new surface, a restore, a palette)
// marks it whole. Fixed capacity: adding never allocates; overlapping rectangles merge where
// their bounding box costs no more than both, and when there are more than the list holds it
// turns whole, which is always correct, only dearer. Rectangles may overlap: whoever reads the
// list writes the same pixels twice there.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "pixels/surface.h"

namespace zarvel {

class Damage {
 public:
  static constexpr std::size_t kCapacity = 24;

  // The surface's size: rectangles are clipped to it, and whole() means all of it.
  void set_bounds(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }

  // Adds a rectangle (any part outside the surface dropped; an empty one adds nothing).
  void add(Rect rect);
  void mark_whole() { whole_ = true; }
  // Adds what another list holds (whole when it is, or when its bounds are other).
  void add_all(const Damage& other);
  // Nothing changed: what the surface shows is what was shown.
  void clear();

  bool whole() const { return whole_; }
  bool empty() const { return !whole_ && count_ == 0; }
  // The changed rectangles; the one full rectangle when whole.
  std::span<const Rect> rects() const;

 private:
  int width_ = 0;
  int height_ = 0;
  bool whole_ = true;
  std::size_t count_ = 0;
  std::array<Rect, kCapacity> rects_{};
  Rect full_{};
};

// The part of `rect` inside `bounds`; width and height 0 when they do not meet.
Rect clipped_to(Rect rect, Rect bounds);
// The smallest rectangle that holds both (an empty one counts for nothing).
Rect bounding(Rect a, Rect b);
constexpr bool is_empty(Rect rect) { return rect.width <= 0 || rect.height <= 0; }

// The most rectangles disjoint_cover makes of a damage list: enough for the frame step's few.
inline constexpr std::size_t kMostDisjointParts = 64;

// The pixels of `rects` (at most Damage::kCapacity of them), each in exactly one of the
// rectangles written to `out`: bands from top to bottom, each band's runs from left to right,
// a band joined to the one above where their runs are the same. So whoever copies the parts
// copies every changed pixel once, where overlapping rectangles (a fist over the title) would
// have it copied twice. Returns how many it wrote, or nothing when `out` cannot hold them (or
// there are more rectangles than that), in which case `rects` themselves are still right.
std::optional<std::size_t> disjoint_cover(std::span<const Rect> rects, std::span<Rect> out);

}  // namespace zarvel
