// Presenting through SDL's window framebuffer (the window's own surface, shown with
// SDL_UpdateWindowSurface; on X11 a shared-memory image): the path where OpenGL is a software
// rasteriser (Mesa's llvmpipe in most virtual machines and remote desktops, Xvfb) or is not to
// be had at all (an X server without GLX, an 8-bit screen). Copying into the window's memory
// costs less there than a texture drawn by the rasteriser; the back surface goes in as it is
// where the window has its format, else converted. It never paces itself. SDL's types appear
// here only as forward declarations.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pixels/colors.h"
#include "pixels/damage.h"
#include "pixels/pixel_format.h"
#include "pixels/surface.h"
#include "platform/sdl/sdl_window_presenter.h"
#include "platform/sdl/x11_indexed_window.h"

struct SDL_Window;
struct SDL_Surface;

namespace zarvel {

class WindowFramebuffer final : public WindowPresenter {
 public:
  // Who calls: make_window_presenter, before the window's surface is first asked for.
  explicit WindowFramebuffer(SDL_Window* window);
  ~WindowFramebuffer() override;
  WindowFramebuffer(const WindowFramebuffer&) = delete;
  WindowFramebuffer& operator=(const WindowFramebuffer&) = delete;

  // Whether the window's surface can be had (not on Wayland, whose SDL driver has none).
  bool available();

  std::uint32_t sdl_format() override;
  bool perform(DisplaySetupStep step, int width, int height) override;
  void release() override {
    ready_ = false;
    last_valid_ = false;
  }
  bool ready() const override { return ready_; }
  bool restore() override { return ready_; }
  DevicePacing pacing() const override { return DevicePacing::NotClaimed; }
  bool draw(const Surface& back, int x, int y, int factor, Rgb background,
            const Damage& changed) override;
  void show() override;
  void fill(Rgb color) override;

 private:
  // Where and how the last frame went into the window: while it is the same, and the window
  // kept it, only the back surface's changed parts are drawn again.
  struct Placement {
    const SDL_Surface* surface;
    int surface_width;
    int surface_height;
    std::uint32_t surface_format;
    int x;
    int y;
    int factor;
    int back_width;
    int back_height;
    PixelFormat back_format;
    Rgb background;
    friend bool operator==(const Placement&, const Placement&) = default;
  };

  SDL_Surface* target();
  // One part of the back surface (all of it, or a changed rectangle) at its place in the
  // window, clipped to it: copied where the window has the back surface's format, else
  // converted.
  bool draw_part(const Surface& back, SDL_Surface* surface, int x, int y, int factor, Rect part);
  // draw_part for a factor above 1: each row of the part in the window's format, blown up
  // across and copied down.
  bool draw_scaled(const Surface& back, SDL_Surface* surface, int x, int y, int factor, Rect part);
  // Row y of the back surface in the window's format (the row itself where the formats
  // agree), good for columns [first, first + count); indexed from the row's first column.
  const std::byte* row_in_window_format(const Surface& back, int y, SDL_Surface* surface, int first,
                                        int count);
  // What the 8-bit window's pixel values mean: the back surface's palette when it is 8-bit
  // too, else a 3-3-2 colour cube; stored in the window's colour map.
  void use_palette(const Palette& palette);

  SDL_Window* window_;
  bool ready_ = false;
  SDL_Surface* converted_ = nullptr;   // the back surface as 0x00RRGGBB words, when needed
  std::vector<std::byte> xrgb_row_;    // a scaled frame's row as 0x00RRGGBB words...
  std::vector<std::byte> window_row_;  // ...and in the window's format
  Palette shown_palette_{};            // what the 8-bit window's pixel values mean, once stored
  bool palette_stored_ = false;
  X11WindowColormap colormap_;
  Placement last_{};
  bool last_valid_ = false;  // the window holds the frame last_ describes
  // What show() updates: the whole window, or these rectangles of it.
  bool update_whole_ = true;
  std::array<Rect, kMostDisjointParts> update_rects_{};
  std::size_t update_count_ = 0;
};

}  // namespace zarvel
