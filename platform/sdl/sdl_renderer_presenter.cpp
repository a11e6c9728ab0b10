// The renderer path: the set-up's steps on an SDL renderer, the upload and the present.
#include "platform/sdl/sdl_renderer_presenter.h"

#include <SDL.h>

#include <algorithm>
#include <span>

#include "platform/sdl/sdl_pixel_formats.h"

namespace zarvel {
namespace {

bool renderer_has_texture_format(SDL_Renderer* renderer, Uint32 format) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  const Uint32* first = info.texture_formats;
  const Uint32* end = first + info.num_texture_formats;
  return std::find(first, end, format) != end;
}

}  // namespace

RendererPresenter::~RendererPresenter() { release(); }

std::uint32_t RendererPresenter::sdl_format() { return SDL_GetWindowPixelFormat(window_); }

bool RendererPresenter::perform(DisplaySetupStep step, int width, int height) {
  switch (step) {
    case DisplaySetupStep::LoadDriver:
      return SDL_GetNumRenderDrivers() > 0;
    case DisplaySetupStep::CreateDevice:
      renderer_ =
          SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
      if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
      return renderer_ != nullptr;
    case DisplaySetupStep::QueryInterface: {
      SDL_RendererInfo info;
      if (SDL_GetRendererInfo(renderer_, &info) != 0) return false;
      // Only a claim: RefreshPacer believes it once the presents are seen to block.
      pacing_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 ? DevicePacing::Claimed
                                                              : DevicePacing::NotClaimed;
      return true;
    }
    case DisplaySetupStep::CreateScreenSurface:
      return ensure_texture(width, height, texture_for_);
    // Whether a back surface of width x height fits the renderer's textures.
    case DisplaySetupStep::CreateBackSurfaceVideo: {
      SDL_RendererInfo info;
      if (renderer_ == nullptr || SDL_GetRendererInfo(renderer_, &info) != 0) return false;
      return (info.max_texture_width == 0 || width <= info.max_texture_width) &&
             (info.max_texture_height == 0 || height <= info.max_texture_height);
    }
    // Whether the renderer names a device.
    case DisplaySetupStep::Find3DDevice: {
      SDL_RendererInfo info;
      return renderer_ != nullptr && SDL_GetRendererInfo(renderer_, &info) == 0 &&
             info.name != nullptr && info.name[0] != 0;
    }
    // The steps that make nothing of their own cannot fail once there is a renderer.
    case DisplaySetupStep::CooperativeLevel:
    case DisplaySetupStep::CreateClipper:
    case DisplaySetupStep::CreatePalette:
    case DisplaySetupStep::CreateBackSurfaceSystem:
    case DisplaySetupStep::Query3DInterface:
    case DisplaySetupStep::Create3DDevice:
    case DisplaySetupStep::LoadRetainedMode:
    case DisplaySetupStep::CreateRetainedMode:
    case DisplaySetupStep::CreateRetainedDevice:
      return renderer_ != nullptr;
  }
  return false;
}

void RendererPresenter::destroy_texture() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  texture_width_ = texture_height_ = 0;
  texture_holds_last_ = false;
}

void RendererPresenter::release() {
  destroy_texture();
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
}

bool RendererPresenter::restore() {
  if (renderer_ == nullptr) return false;
  // The textures are gone with the device's memory; the next present makes a new one.
  destroy_texture();
  return true;
}

bool RendererPresenter::ensure_texture(int width, int height, PixelFormat format) {
  if (texture_ != nullptr && texture_width_ == width && texture_height_ == height &&
      texture_for_ == format) {
    return true;
  }
  destroy_texture();
  // 32-bit pixels go in as they are. Other formats are converted to 32-bit words here, also
  // where the renderer takes textures of their own format: SDL's conversion of those does not
  // widen 5- and 6-bit fields the way the program shows them (by repeating their top bits).
  texture_takes_back_as_it_is_ =
      format == PixelFormat::Xrgb8888 &&
      renderer_has_texture_format(renderer_, sdl_pixel_format(PixelFormat::Xrgb8888));
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                               width, height);
  // A scaled surface is shown in blocks, whatever SDL_RENDER_SCALE_QUALITY says.
  if (texture_ != nullptr) SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  texture_for_ = format;
  texture_width_ = texture_ ? width : 0;
  texture_height_ = texture_ ? height : 0;
  return texture_ != nullptr;
}

bool RendererPresenter::draw(const Surface& back, int x, int y, int factor, Rgb background,
                             const Damage& changed) {
  if (renderer_ == nullptr || !ensure_texture(back.width(), back.height(), back.format())) {
    return false;
  }
  // The texture keeps the last frame: only the changed rectangles go into it again.
  const bool partial = texture_holds_last_ && !changed.whole() &&
                       changed.width() == back.width() && changed.height() == back.height();
  texture_holds_last_ = false;  // until this upload is done
  const Rect whole{0, 0, back.width(), back.height()};
  for (const Rect& part : partial ? changed.rects() : std::span<const Rect>(&whole, 1)) {
    const SDL_Rect place{part.left, part.top, part.width, part.height};
    if (texture_takes_back_as_it_is_) {
      const std::byte* first = back.row(part.top) + static_cast<std::ptrdiff_t>(part.left) * 4;
      if (SDL_UpdateTexture(texture_, &place, first, back.pitch()) != 0) return false;
    } else {
      void* pixels = nullptr;
      int pitch = 0;
      if (SDL_LockTexture(texture_, &place, &pixels, &pitch) != 0) return false;
      convert_rect_to_xrgb8888(back, part, static_cast<std::byte*>(pixels), pitch);
      SDL_UnlockTexture(texture_);
    }
  }
  texture_holds_last_ = true;
  SDL_SetRenderDrawColor(renderer_, background.red, background.green, background.blue, 255);
  SDL_RenderClear(renderer_);
  const SDL_Rect destination{x, y, back.width() * factor, back.height() * factor};
  return SDL_RenderCopy(renderer_, texture_, nullptr, &destination) == 0;
}

void RendererPresenter::show() {
  if (renderer_ != nullptr) SDL_RenderPresent(renderer_);
}

void RendererPresenter::fill(Rgb color) {
  if (renderer_ != nullptr) {
    // Shown with the next present, which follows at once (a repaint) or with the next frame
    // (a restore): presenting here too would wait for one more vertical blank.
    SDL_SetRenderDrawColor(renderer_, color.red, color.green, color.blue, 255);
    SDL_RenderClear(renderer_);
    return;
  }
  // No renderer (the set-up failed or the surface was released): the window's own surface.
  if (SDL_Surface* surface = SDL_GetWindowSurface(window_)) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, color.red, color.green, color.blue));
    SDL_UpdateWindowSurface(window_);
  }
}

}  // namespace zarvel
