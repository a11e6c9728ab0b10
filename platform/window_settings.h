// What the main window is made with: its stored caption, outer place and size, its icon, how
// it scales, and the name the desktop knows it by.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zarvel {

// The largest width or height of the drawing surface and of the window's client area: the
// largest texture most graphics cards take. A window manager or another client may ask for
// more (X allows 32767); the window refuses it.
inline constexpr int kLargestSurfaceSide = 16384;

struct WindowSettings {
  std::string caption;
  // The outer frame's top-left corner on the screen and its outer size, frame included.
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  // 32 x 32 pixels, 0xAARRGGBB, top row first; empty for none.
  std::vector<std::uint32_t> icon_argb;
  // How surface pixels are shown (--scale), and whether the window starts fullscreen.
  int scale = 1;
  bool automatic_scale = false;
  bool fullscreen = false;
  // The name the desktop knows the program by: its desktop entry's, which names the window's
  // class (X11's WM_CLASS, Wayland's app id) in StartupWMClass. Empty: the platform's default.
  std::string desktop_name;
};

// What a user chooses for the window with its keys, and the program remembers for the next
// start: the scale surface pixels are shown at while windowed, and whether it fills the screen.
struct WindowChoice {
  int scale = 1;
  bool fullscreen = false;
  friend bool operator==(const WindowChoice&, const WindowChoice&) = default;
};

// Outer geometry to client geometry for a frame of the given extents.
struct FrameExtents {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
  bool any() const { return left != 0 || right != 0 || top != 0 || bottom != 0; }
};

struct ClientPlacement {
  int x;
  int y;
  int width;
  int height;
};

// Where the client area goes so that the outer frame lands at the stored place and size.
constexpr ClientPlacement client_placement(const WindowSettings& settings, FrameExtents frame) {
  const int width = settings.width - frame.left - frame.right;
  const int height = settings.height - frame.top - frame.bottom;
  return {settings.left + frame.left, settings.top + frame.top, width > 1 ? width : 1,
          height > 1 ? height : 1};
}

}  // namespace zarvel
