// The canvas's pixels as the page's 2D context takes them: one buffer of R, G, B, A bytes the
// canvas's size, which the browser reads in place (an ImageData over the program's memory, made
// once), and into which a frame converts only what changed. Each present puts only those
// rectangles on the canvas with putImageData: nothing is copied through JavaScript and nothing
// is allocated a frame. The conversion is the program's own (the one its screenshots use), so
// the canvas shows exactly what a screenshot of the same frame holds.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "pixels/colors.h"
#include "pixels/damage.h"
#include "pixels/surface.h"

namespace zarvel {

class CanvasImage {
 public:
  // A buffer of `width` x `height` pixels for the page's canvas (Module.canvas).
  CanvasImage(int width, int height);

  // The back surface with its top-left at (x, y) of the canvas, clipped to it, the rest of the
  // canvas in `background`, put on the canvas. While the place, the background and the back
  // surface's size are the last frame's, only the `changed` parts are converted and put.
  void show(const Surface& back, int x, int y, Rgb background, const Damage& changed);
  // The whole canvas in one colour, put at once.
  void fill(Rgb color);

 private:
  struct Placement {
    int x;
    int y;
    int back_width;
    int back_height;
    Rgb background;
    friend bool operator==(const Placement&, const Placement&) = default;
  };

  // The part of the back surface (in its own pixels) at its place on the canvas, converted.
  void convert(const Surface& back, int x, int y, Rect part);
  void fill_buffer(Rgb color);
  void put(std::span<const Rect> parts) const;

  int width_;
  int height_;
  std::vector<std::uint32_t> pixels_;  // one R, G, B, A word a pixel, row after row
  // The canvas's rectangles a frame puts: at most the damage's, each clipped to the canvas.
  std::vector<Rect> parts_;
  Placement last_{};
  bool last_valid_ = false;  // the canvas holds the frame drawn at last_
};

}  // namespace zarvel
