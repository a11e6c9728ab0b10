// The window framebuffer: the back surface copied, or converted once, into the window's own
// surface.
#include "platform/sdl/sdl_window_framebuffer.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <span>

#include "pixels/scaling.h"
#include "platform/sdl/sdl_pixel_formats.h"

namespace zarvel {
namespace {

// An 8-bit window showing an RGB back surface: a 3-3-2 colour cube, each channel's top bits
// widened again by repeating them.
Palette color_cube() {
  Palette cube{};
  for (int i = 0; i < 256; ++i) {
    int red = i & 0xE0;
    red |= red >> 3 | red >> 6;
    int green = (i << 3) & 0xE0;
    green |= green >> 3 | green >> 6;
    int blue = i & 0x3;
    blue |= blue << 2;
    blue |= blue << 4;
    cube[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(red),
                                         static_cast<std::uint8_t>(green),
                                         static_cast<std::uint8_t>(blue)};
  }
  return cube;
}

const Palette& cube_palette() {
  static const Palette cube = color_cube();
  return cube;
}

constexpr std::uint8_t cube_index(std::uint32_t xrgb) {
  return static_cast<std::uint8_t>(((xrgb >> 16) & 0xE0) | ((xrgb >> 11) & 0x1C) |
                                   ((xrgb >> 6) & 0x03));
}

// The part of the back surface at (x, y) that lies inside a target of this size.
SDL_Rect clipped(int x, int y, int width, int height, int target_width, int target_height) {
  const Rect inside = Rect{x, y, width, height}.intersected({0, 0, target_width, target_height});
  return {inside.left, inside.top, inside.width, inside.height};
}

}  // namespace

WindowFramebuffer::WindowFramebuffer(SDL_Window* window) : window_(window), colormap_(window) {
  // Straight to the window system's own framebuffer: without this SDL first tries to back
  // the window surface with a renderer's texture, and re-creates the window for OpenGL (which
  // fails here) on the way.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
}

WindowFramebuffer::~WindowFramebuffer() {
  if (converted_ != nullptr) SDL_FreeSurface(converted_);
  SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
}

SDL_Surface* WindowFramebuffer::target() {
  // The same surface until the window's size changes; then SDL makes it anew.
  return SDL_GetWindowSurface(window_);
}

bool WindowFramebuffer::available() { return target() != nullptr; }

std::uint32_t WindowFramebuffer::sdl_format() {
  SDL_Surface* surface = target();
  if (surface == nullptr) return SDL_PIXELFORMAT_UNKNOWN;
  // On an 8-bit screen the surface's own format is the screen's: SDL names the window's another.
  if (surface->format->format == SDL_PIXELFORMAT_INDEX8) return surface->format->format;
  // Elsewhere the window's is: on a 15-bit screen SDL gives the window a 32-bit surface, since
  // its framebuffer does not take 15 bits, yet the screen shows 5 bits a channel.
  const Uint32 window_format = SDL_GetWindowPixelFormat(window_);
  return window_format != SDL_PIXELFORMAT_UNKNOWN ? window_format : surface->format->format;
}

bool WindowFramebuffer::perform(DisplaySetupStep step, int, int) {
  // The window's surface is the device; it takes a back surface of any size.
  if (step == DisplaySetupStep::CreateDevice) ready_ = available();
  return step == DisplaySetupStep::LoadDriver || ready_;
}

void WindowFramebuffer::use_palette(const Palette& palette) {
  if (palette_stored_ && palette == shown_palette_) return;
  colormap_.store(palette);
  shown_palette_ = palette;
  palette_stored_ = true;
}

bool WindowFramebuffer::draw(const Surface& back, int x, int y, int factor, Rgb background,
                             const Damage& changed) {
  SDL_Surface* surface = target();
  const bool had_last = last_valid_;
  last_valid_ = false;  // until this frame is wholly in the window
  update_whole_ = true;
  update_count_ = 0;
  if (surface == nullptr) return false;
  const bool indexed_window = surface->format->format == SDL_PIXELFORMAT_INDEX8;
  if (indexed_window) {
    use_palette(back.format() == PixelFormat::Indexed8 ? back.palette() : cube_palette());
  }
  // Only the changed parts where the window still holds the last frame, at the same place.
  const Placement placement{
      surface, surface->w,   surface->h,    surface->format->format, x,         y,
      factor,  back.width(), back.height(), back.format(),           background};
  const bool partial = had_last && last_ == placement && !changed.whole() &&
                       changed.width() == back.width() && changed.height() == back.height();
  if (partial) {
    update_whole_ = false;
    // Every changed pixel blown up and sent to the window once: where a fist crosses the title
    // their rectangles overlap, and at a large scale the overlap is a good part of the screen.
    std::array<Rect, kMostDisjointParts> disjoint{};
    const std::optional<std::size_t> disjoint_count = disjoint_cover(changed.rects(), disjoint);
    const std::span<const Rect> parts =
        disjoint_count ? std::span<const Rect>(disjoint.data(), *disjoint_count) : changed.rects();
    for (const Rect& part : parts) {
      const SDL_Rect shown =
          clipped(x + part.left * factor, y + part.top * factor, part.width * factor,
                  part.height * factor, surface->w, surface->h);
      if (shown.w == 0 || shown.h == 0) continue;
      if (!draw_part(back, surface, x, y, factor, part)) return false;
      update_rects_[update_count_++] = Rect{shown.x, shown.y, shown.w, shown.h};
    }
  } else {
    const SDL_Rect inside =
        clipped(x, y, back.width() * factor, back.height() * factor, surface->w, surface->h);
    if (inside.w != surface->w || inside.h != surface->h) {
      const Uint32 fill = indexed_window ? nearest_palette_index(shown_palette_, background)
                                         : SDL_MapRGB(surface->format, background.red,
                                                      background.green, background.blue);
      SDL_FillRect(surface, nullptr, fill);
    }
    if (!draw_part(back, surface, x, y, factor, Rect{0, 0, back.width(), back.height()})) {
      return false;
    }
  }
  last_ = placement;
  last_valid_ = true;
  return true;
}

bool WindowFramebuffer::draw_part(const Surface& back, SDL_Surface* surface, int x, int y,
                                  int factor, Rect part) {
  if (factor > 1) return draw_scaled(back, surface, x, y, factor, part);
  const SDL_Rect inside =
      clipped(x + part.left, y + part.top, part.width, part.height, surface->w, surface->h);
  if (inside.w == 0 || inside.h == 0) return true;  // only the background to show
  const bool indexed_window = surface->format->format == SDL_PIXELFORMAT_INDEX8;
  // The visible part in the back surface's own pixels.
  const Rect source{inside.x - x, inside.y - y, inside.w, inside.h};

  // Where the visible part's row starts in the window's memory.
  const auto window_row = [surface, &inside](int row) {
    return static_cast<std::byte*>(surface->pixels) +
           static_cast<std::ptrdiff_t>(inside.y + row) * surface->pitch +
           static_cast<std::ptrdiff_t>(inside.x) * surface->format->BytesPerPixel;
  };
  if ((indexed_window && back.format() == PixelFormat::Indexed8) ||
      surface->format->format == sdl_pixel_format(back.format())) {
    // The window's own format (on an 8-bit window the same palette on both sides): the rows
    // as they are.
    if (SDL_LockSurface(surface) != 0) return false;
    const auto bytes = static_cast<std::size_t>(inside.w) * surface->format->BytesPerPixel;
    for (int row = 0; row < inside.h; ++row) {
      std::memcpy(window_row(row),
                  back.row(source.top + row) +
                      static_cast<std::ptrdiff_t>(source.left) * back.bytes_per_pixel(),
                  bytes);
    }
    SDL_UnlockSurface(surface);
    return true;
  }
  if (surface->format->format == SDL_PIXELFORMAT_RGB888) {
    // 32-bit words in the window: converted straight into it.
    if (SDL_LockSurface(surface) != 0) return false;
    convert_rect_to_xrgb8888(back, source, window_row(0), surface->pitch);
    SDL_UnlockSurface(surface);
    return true;
  }
  // Any other case goes through 0x00RRGGBB words first.
  if (converted_ == nullptr || converted_->w != back.width() || converted_->h != back.height()) {
    if (converted_ != nullptr) SDL_FreeSurface(converted_);
    converted_ =
        SDL_CreateRGBSurfaceWithFormat(0, back.width(), back.height(), 32, SDL_PIXELFORMAT_RGB888);
    if (converted_ == nullptr) return false;
  }
  const auto converted_at = [this, &source](int row) {
    return static_cast<std::byte*>(converted_->pixels) +
           static_cast<std::ptrdiff_t>(source.top + row) * converted_->pitch +
           static_cast<std::ptrdiff_t>(source.left) * 4;
  };
  convert_rect_to_xrgb8888(back, source, converted_at(0), converted_->pitch);
  if (indexed_window) {
    // An RGB back surface on an 8-bit window: each pixel's place in the colour cube.
    if (SDL_LockSurface(surface) != 0) return false;
    for (int row = 0; row < inside.h; ++row) {
      const std::byte* from = converted_at(row);
      std::byte* to = window_row(row);
      for (int column = 0; column < inside.w; ++column) {
        to[column] = static_cast<std::byte>(cube_index(load_pixel<4>(from + column * 4)));
      }
    }
    SDL_UnlockSurface(surface);
    return true;
  }
  // 15, 16 or 24 bits: SDL's conversion.
  SDL_Rect from{source.left, source.top, source.width, source.height};
  SDL_Rect place{inside.x, inside.y, inside.w, inside.h};
  return SDL_BlitSurface(converted_, &from, surface, &place) == 0;
}

const std::byte* WindowFramebuffer::row_in_window_format(const Surface& back, int y,
                                                         SDL_Surface* surface, int first,
                                                         int count) {
  const Uint32 window_format = surface->format->format;
  const bool indexed_window = window_format == SDL_PIXELFORMAT_INDEX8;
  if (window_format == sdl_pixel_format(back.format()) ||
      (indexed_window && back.format() == PixelFormat::Indexed8)) {
    return back.row(y);
  }
  const int width = back.width();
  const auto words = static_cast<std::size_t>(width) * 4;
  if (xrgb_row_.size() < words) xrgb_row_.resize(words);
  if (window_row_.size() < words) window_row_.resize(words);
  std::byte* xrgb = xrgb_row_.data() + static_cast<std::ptrdiff_t>(first) * 4;
  convert_rect_to_xrgb8888(back, Rect{first, y, count, 1}, xrgb, width * 4);
  if (window_format == SDL_PIXELFORMAT_RGB888) return xrgb_row_.data();
  if (indexed_window) {
    for (int column = first; column < first + count; ++column) {
      window_row_[static_cast<std::size_t>(column)] =
          static_cast<std::byte>(cube_index(load_pixel<4>(xrgb_row_.data() + column * 4)));
    }
    return window_row_.data();
  }
  // 15, 16 or 24 bits: SDL's conversion, as the unscaled frame has it.
  const int bytes = surface->format->BytesPerPixel;
  if (SDL_ConvertPixels(count, 1, SDL_PIXELFORMAT_RGB888, xrgb, width * 4, window_format,
                        window_row_.data() + static_cast<std::ptrdiff_t>(first) * bytes,
                        width * 4) != 0) {
    return nullptr;
  }
  return window_row_.data();
}

bool WindowFramebuffer::draw_scaled(const Surface& back, SDL_Surface* surface, int x, int y,
                                    int factor, Rect part) {
  const SDL_Rect inside =
      clipped(x + part.left * factor, y + part.top * factor, part.width * factor,
              part.height * factor, surface->w, surface->h);
  if (inside.w == 0 || inside.h == 0) return true;
  const int bytes = surface->format->BytesPerPixel;
  const auto span = static_cast<std::size_t>(inside.w) * static_cast<std::size_t>(bytes);
  // The back surface's columns behind the visible part.
  const int first_column = (inside.x - x) / factor;
  const int column_count = (inside.x + inside.w - 1 - x) / factor - first_column + 1;
  if (SDL_LockSurface(surface) != 0) return false;
  int shown_row = inside.y;
  const int bottom = inside.y + inside.h;
  while (shown_row < bottom) {
    // The back surface's row behind this block of rows, and the block's rows on the screen.
    const int source_row = (shown_row - y) / factor;
    const int block_end = std::min(y + (source_row + 1) * factor, bottom);
    const std::byte* row =
        row_in_window_format(back, source_row, surface, first_column, column_count);
    if (row == nullptr) break;
    std::byte* first = static_cast<std::byte*>(surface->pixels) +
                       static_cast<std::ptrdiff_t>(shown_row) * surface->pitch +
                       static_cast<std::ptrdiff_t>(inside.x) * bytes;
    blow_up_row(row, bytes, factor, inside.x - x, inside.w, first);
    for (int copy = shown_row + 1; copy < block_end; ++copy) {
      std::memcpy(first + static_cast<std::ptrdiff_t>(copy - shown_row) * surface->pitch, first,
                  span);
    }
    shown_row = block_end;
  }
  SDL_UnlockSurface(surface);
  return shown_row == bottom;
}

void WindowFramebuffer::fill(Rgb color) {
  SDL_Surface* surface = target();
  if (surface == nullptr) return;
  Uint32 value = 0;
  if (surface->format->format == SDL_PIXELFORMAT_INDEX8) {
    use_palette(palette_stored_ ? shown_palette_ : cube_palette());
    value = nearest_palette_index(shown_palette_, color);
  } else {
    value = SDL_MapRGB(surface->format, color.red, color.green, color.blue);
  }
  SDL_FillRect(surface, nullptr, value);
  // The window no longer holds the last frame: the next one is drawn and shown whole.
  last_valid_ = false;
  update_whole_ = true;
  if (!ready_) show();  // nothing else will show it
}

void WindowFramebuffer::show() {
  if (update_whole_) {
    SDL_UpdateWindowSurface(window_);
    return;
  }
  if (update_count_ == 0) return;  // nothing changed
  std::array<SDL_Rect, kMostDisjointParts> rects;
  for (std::size_t i = 0; i < update_count_; ++i) {
    const Rect& rect = update_rects_[i];
    rects[i] = SDL_Rect{rect.left, rect.top, rect.width, rect.height};
  }
  SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(update_count_));
}

}  // namespace zarvel
