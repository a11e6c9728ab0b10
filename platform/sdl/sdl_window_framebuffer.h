// Presenting through SDL's window framebuffer (the window's own surface, shown with
// SDL_UpdateWindowSurface): for a window made without OpenGL, on X servers without GLX and on
// 8-bit screens. SDL's types appear here only as forward declarations.
#pragma once

#include <cstdint>

#include "pixels/pixel_format.h"
#include "pixels/surface.h"
#include "platform/sdl/x11_indexed_window.h"

struct SDL_Window;
struct SDL_Surface;

namespace zarvel {

class WindowFramebuffer {
 public:
  // Who calls: the SDL window, for a window without OpenGL, before the window's surface is
  // first asked for.
  explicit WindowFramebuffer(SDL_Window* window);
  ~WindowFramebuffer();
  WindowFramebuffer(const WindowFramebuffer&) = delete;
  WindowFramebuffer& operator=(const WindowFramebuffer&) = delete;

  // Whether the window's surface can be had.
  bool available();
  // The window surface's pixel format (SDL's), or 0 while there is none.
  std::uint32_t format();
  // Draws the back surface with its top-left at (x, y), the rest of the window in
  // `background`; shown by show().
  void draw(const Surface& back, int x, int y, Rgb background);
  // Fills the whole window; shown by show().
  void fill(Rgb color);
  void show();

 private:
  SDL_Surface* target();
  // What the 8-bit window's pixel values mean: the back surface's palette when it is 8-bit
  // too, else a 3-3-2 colour cube; stored in the window's colour map.
  void use_palette(const Palette& palette);

  SDL_Window* window_;
  SDL_Surface* converted_ = nullptr;  // the back surface as 0x00RRGGBB words, when needed
  Palette shown_palette_{};           // what the 8-bit window's pixel values mean, once stored
  bool palette_stored_ = false;
  X11WindowColormap colormap_;
};

}  // namespace zarvel
