// How an SDL window's frames reach the screen. On the Linux desktop one of two paths, chosen
// once for the window by make_window_presenter (platform/sdl/sdl_present_path.h), each a
// class of its own: an SDL renderer with one streaming texture (sdl_renderer_presenter.h), or
// the window's own framebuffer (platform/sdl/sdl_window_framebuffer.h); the browser's canvas
// has its own (platform/web/web_canvas_image.h). The window asks its presenter for the surface's set-up
// steps, composes each frame with draw, paces it, and shows it.
#pragma once

#include <cstdint>

#include "pixels/pixel_format.h"
#include "pixels/surface.h"
#include "platform/display_device.h"
#include "platform/refresh_pacer.h"

namespace zarvel {

class WindowPresenter {
 public:
  virtual ~WindowPresenter() = default;

  // The screen's pixel format as SDL names it (the back surface's by default).
  virtual std::uint32_t sdl_format() = 0;

  // One step of the drawing surface's set-up; false when it failed. `width` and `height` are
  // the back surface's size.
  virtual bool perform(DisplaySetupStep step, int width, int height) = 0;
  // Lets go of what the set-up made.
  virtual void release() = 0;
  // Whether the set-up has made the presenter ready to present.
  virtual bool ready() const = 0;
  // After the screen's memory was lost: true once presenting can go on.
  virtual bool restore() = 0;

  // Whether the presents of show() say they wait for the vertical blank themselves.
  virtual DevicePacing pacing() const = 0;
  // The next frame: the back surface with its top-left at pixel (x, y) of the window's client
  // area, each of its pixels a `factor` x `factor` block (nearest neighbour, never blurred),
  // clipped to the area, the rest of the area in `background`. Shown by show(); false when the
  // frame could not be made (no texture, no window surface), and then there is nothing to show.
  // `changed` is what differs on the back surface from the last draw's: a presenter that kept
  // the last frame may redraw and show only that, whenever the place, the factor, the
  // background and its own target are still the last draw's.
  virtual bool draw(const Surface& back, int x, int y, int factor, Rgb background,
                    const Damage& changed) = 0;
  virtual void show() = 0;
  // The whole area in one colour: at once while not ready (nothing else would show it), else
  // with the next show().
  virtual void fill(Rgb color) = 0;
};

}  // namespace zarvel
