// An 8-bit window on X11: the screen's own PseudoColor visual, which SDL does not choose by
// itself, and the window's own colour map, so that its pixel values show the program's
// palette (SDL gives such a window a colour map with no colours in it).
// A hook of the shared window, defined by each desktop target: platform/linux through Xlib;
// platform/windows as nothing to do (its screens have no visual to choose).
#pragma once

#include "pixels/pixel_format.h"

struct SDL_Window;

namespace zarvel {

// The id of the screen's default visual when it is an 8-bit PseudoColor one, else 0. Who
// calls: the SDL window, when SDL has chosen a visual whose pixels it cannot lay out (on
// 8-bit screens SDL takes an 8-bit TrueColor visual of a layout it has no format for): a
// window made again with this visual (SDL_HINT_VIDEO_X11_WINDOW_VISUALID) has 8-bit indexed
// pixels.
unsigned long x11_indexed_visual(SDL_Window* window);

class X11WindowColormap {
 public:
  // Gives the window a colour map of its own when it is an X11 window of a PseudoColor visual
  // (an 8-bit screen); does nothing otherwise.
  explicit X11WindowColormap(SDL_Window* window);
  // Who calls: the window's owner, before SDL destroys the window.
  ~X11WindowColormap();
  X11WindowColormap(const X11WindowColormap&) = delete;
  X11WindowColormap& operator=(const X11WindowColormap&) = delete;

  // Pixel value i shows palette[i] from now on.
  void store(const Palette& palette);

 private:
  void* display_ = nullptr;  // Display*, kept out of this header with the rest of Xlib
  unsigned long window_ = 0;
  unsigned long colormap_ = 0;
};

}  // namespace zarvel
