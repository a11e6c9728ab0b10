// The damage list's merging and clipping.
#include "pixels/damage.h"

#include <algorithm>
#include <cstdint>

namespace zarvel {

Rect clipped_to(Rect rect, Rect bounds) {
  const int left = std::max(rect.left, bounds.left);
  const int top = std::max(rect.top, bounds.top);
  const int right = std::min(rect.left + rect.width, bounds.left + bounds.width);
  const int bottom = std::min(rect.top + rect.height, bounds.top + bounds.height);
  if (right <= left || bottom <= top) return Rect{left, top, 0, 0};
  return Rect{left, top, right - left, bottom - top};
}

Rect bounding(Rect a, Rect b) {
  if (is_empty(a)) return b;
  if (is_empty(b)) return a;
  const int left = std::min(a.left, b.left);
  const int top = std::min(a.top, b.top);
  const int right = std::max(a.left + a.width, b.left + b.width);
  const int bottom = std::max(a.top + a.height, b.top + b.height);
  return Rect{left, top, right - left, bottom - top};
}

namespace {

std::int64_t area(Rect r) { return std::int64_t{r.width} * r.height; }

bool overlap(Rect a, Rect b) {
  return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
         b.top < a.top + a.height;
}

// Two rectangles are worth one where they overlap and their bounding box is no larger than the
// two together: a fist's old and new places. A fist crossing the title stays two rectangles
// (their shared pixels written twice) rather than one box over everything between them.
bool worth_merging(Rect a, Rect b) {
  return overlap(a, b) && area(bounding(a, b)) <= area(a) + area(b);
}
}  // namespace

void Damage::set_bounds(int width, int height) {
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  full_ = Rect{0, 0, width, height};
  whole_ = true;
  count_ = 0;
}

void Damage::clear() {
  whole_ = false;
  count_ = 0;
}

void Damage::add(Rect rect) {
  if (whole_) return;
  rect = clipped_to(rect, full_);
  if (is_empty(rect)) return;
  // Merged with every rectangle worth merging with, again with those the merged one is worth
  // merging with.
  bool merged = true;
  while (merged) {
    merged = false;
    for (std::size_t i = 0; i < count_; ++i) {
      if (worth_merging(rects_[i], rect)) {
        rect = bounding(rects_[i], rect);
        rects_[i] = rects_[--count_];
        merged = true;
        break;
      }
    }
  }
  if (count_ == kCapacity) {
    whole_ = true;
    count_ = 0;
    return;
  }
  rects_[count_++] = rect;
}

void Damage::add_all(const Damage& other) {
  if (other.whole_ || other.width_ != width_ || other.height_ != height_) {
    mark_whole();
    return;
  }
  for (std::size_t i = 0; i < other.count_; ++i) add(other.rects_[i]);
}

std::span<const Rect> Damage::rects() const {
  if (whole_) return is_empty(full_) ? std::span<const Rect>{} : std::span<const Rect>(&full_, 1);
  return std::span<const Rect>(rects_.data(), count_);
}

std::optional<std::size_t> disjoint_cover(std::span<const Rect> rects, std::span<Rect> out) {
  if (rects.size() > Damage::kCapacity) return std::nullopt;
  // Every top and bottom edge, in order: between two of them each rectangle either covers the
  // whole band or none of it.
  std::array<int, 2 * Damage::kCapacity> edges{};
  std::size_t edge_count = 0;
  for (const Rect& r : rects) {
    if (is_empty(r)) continue;
    edges[edge_count++] = r.top;
    edges[edge_count++] = r.top + r.height;
  }
  std::sort(edges.begin(), edges.begin() + static_cast<std::ptrdiff_t>(edge_count));
  edge_count = static_cast<std::size_t>(
      std::unique(edges.begin(), edges.begin() + static_cast<std::ptrdiff_t>(edge_count)) -
      edges.begin());

  std::size_t written = 0;
  std::size_t band_first = 0;  // the parts of the band above: out[band_first, written)
  for (std::size_t e = 0; e + 1 < edge_count; ++e) {
    const int top = edges[e];
    const int bottom = edges[e + 1];
    // The band's runs: the covering rectangles' columns, sorted and joined where they meet.
    std::array<Rect, Damage::kCapacity> runs{};
    std::size_t run_count = 0;
    for (const Rect& r : rects) {
      if (!is_empty(r) && r.top <= top && r.top + r.height >= bottom) {
        runs[run_count++] = Rect{r.left, top, r.width, bottom - top};
      }
    }
    std::sort(runs.begin(), runs.begin() + static_cast<std::ptrdiff_t>(run_count),
              [](const Rect& a, const Rect& b) { return a.left < b.left; });
    std::size_t joined = 0;
    for (std::size_t i = 0; i < run_count; ++i) {
      if (joined > 0 && runs[i].left <= runs[joined - 1].left + runs[joined - 1].width) {
        Rect& last = runs[joined - 1];
        last.width = std::max(last.left + last.width, runs[i].left + runs[i].width) - last.left;
      } else {
        runs[joined++] = runs[i];
      }
    }
    // The same runs right below the band above: that band grows instead.
    const std::size_t above = written - band_first;
    bool same =
        joined > 0 && above == joined && out[band_first].top + out[band_first].height == top;
    for (std::size_t i = 0; same && i < joined; ++i) {
      same = out[band_first + i].left == runs[i].left && out[band_first + i].width == runs[i].width;
    }
    if (same) {
      for (std::size_t i = 0; i < joined; ++i) out[band_first + i].height += bottom - top;
      continue;
    }
    if (joined == 0) continue;
    if (written + joined > out.size()) return std::nullopt;
    band_first = written;
    for (std::size_t i = 0; i < joined; ++i) out[written++] = runs[i];
  }
  return written;
}

}  // namespace zarvel
