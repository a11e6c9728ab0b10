// The visual and the colour map of an 8-bit window.
#include "platform/sdl/x11_indexed_window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <array>

namespace zarvel {

// Finds whether a window's screen can show 8-bit palette pixels directly, and gives such a window
// colour cells of its own. The look-up returns the id of the screen's default visual when it is
// PseudoColor at depth 8, else 0. The colour map is made once for an existing X11 window, and each
// store then rewrites its 256 cells, which changes the colours on screen without redrawing pixels.
unsigned long x11_indexed_visual(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return 0;
  Display* display = info.info.x11.display;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0 ||
      attributes.screen == nullptr) {
    return 0;
  }
  Visual* visual = DefaultVisualOfScreen(attributes.screen);
  if (visual == nullptr || visual->c_class != PseudoColor ||
      DefaultDepthOfScreen(attributes.screen) != 8) {
    return 0;
  }
  return XVisualIDFromVisual(visual);
}

X11WindowColormap::X11WindowColormap(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL reads this version to learn the struct's layout, and the call fails if it is not filled
  // in.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0 ||
      attributes.visual == nullptr || attributes.visual->c_class != PseudoColor) {
    return;
  }
  // Every cell writable: the palette's 256 entries are stored as they are, in their order.
  const Colormap colormap =
      XCreateColormap(display, info.info.x11.window, attributes.visual, AllocAll);
  if (colormap == 0) return;
  XSetWindowColormap(display, info.info.x11.window, colormap);
  // Set only once the map exists, so a nonzero colormap_ means display_ is usable too.
  display_ = display;
  window_ = info.info.x11.window;
  colormap_ = colormap;
}

X11WindowColormap::~X11WindowColormap() {
  // The connection is SDL's, borrowed: it must still be open here.
  if (colormap_ != 0) XFreeColormap(static_cast<Display*>(display_), colormap_);
}

void X11WindowColormap::store(const Palette& palette) {
  if (colormap_ == 0) return;
  std::array<XColor, 256> cells{};
  for (std::size_t i = 0; i < cells.size(); ++i) {
    // X's channels are 16 bits: 0xAB becomes 0xABAB, so that 255 is full scale.
    cells[i].pixel = i;
    cells[i].red = static_cast<unsigned short>(palette[i].red * 257);
    cells[i].green = static_cast<unsigned short>(palette[i].green * 257);
    cells[i].blue = static_cast<unsigned short>(palette[i].blue * 257);
    // The server changes only the channels flagged here.
    cells[i].flags = DoRed | DoGreen | DoBlue;
  }
  XStoreColors(static_cast<Display*>(display_), colormap_, cells.data(),
               static_cast<int>(cells.size()));
  // Xlib buffers requests; without the flush the new colours could wait for a later call.
  XFlush(static_cast<Display*>(display_));
}

}  // namespace zarvel
