// How the window shows its drawing surface: every surface pixel as a factor x factor block of
// the window's pixels, nearest neighbour. The surface keeps its size in surface pixels: the
// client area is the surface's size times the factor, and a client area of any other size
// holds the surface of its size divided by the factor. Fullscreen shows the surface at the
// largest factor that fits the screen, centred.
#pragma once

#include <algorithm>

#include "pixels/scaling.h"
#include "platform/window_settings.h"

namespace zarvel {

// --scale auto: the largest factor at which the stored outer width still fits in a quarter of
// the screen's width, so 1 on ordinary screens (and where the screen names no width).
constexpr int automatic_scale(int outer_width, int screen_width) {
  if (outer_width <= 0 || screen_width <= 0) return 1;
  return std::clamp(screen_width / 4 / outer_width, 1, kLargestScale);
}

// One side of the surface held by a client area's side at this factor: divided, truncated, at
// least 1.
constexpr int surface_side(int client_side, int factor) {
  return std::max(client_side / std::max(factor, 1), 1);
}

// Fullscreen: the largest factor at which the whole surface fits the area; 1 when even that
// does not fit (the surface is then cut at the area's edges).
constexpr int fitting_scale(int surface_width, int surface_height, int area_width,
                            int area_height) {
  const int across = area_width / std::max(surface_width, 1);
  const int down = area_height / std::max(surface_height, 1);
  return std::max(std::min(across, down), 1);
}

// Where a side of `shown` pixels starts so that it lies centred on a side of `area` pixels
// (before the area's start when it is larger).
constexpr int centred(int area, int shown) { return (area - shown) / 2; }

// Ctrl+= (step +1), Ctrl+- (step -1) and Ctrl+0 (the step back to 1): the factor `step` on
// from `factor` for a surface of this size, or `factor` itself where the step would leave 1
// to kLargestScale, make the client area larger than kLargestSurfaceSide, or (growing) make
// the window larger than the `room` the screen has for it.
constexpr int stepped_scale(int factor, int step, int surface_width, int surface_height,
                            int room_width, int room_height) {
  const int next = factor + step;
  if (next < 1 || next > kLargestScale) return factor;
  const int width = surface_width * next;
  const int height = surface_height * next;
  if (width > kLargestSurfaceSide || height > kLargestSurfaceSide) return factor;
  if (step > 0 && (width > room_width || height > room_height)) return factor;
  return next;
}

}  // namespace zarvel
