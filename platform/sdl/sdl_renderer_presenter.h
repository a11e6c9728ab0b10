// Presenting through an SDL renderer and one streaming texture of the back surface's size: the
// desktop window's path on real graphics hardware and wherever the user names a render driver
// (SDL_RENDER_DRIVER). A 32-bit back surface goes into the
// texture as it is; any other is converted to 32-bit words. SDL's types appear here only as
// forward declarations.
#pragma once

#include <cstdint>

#include "platform/sdl/sdl_window_presenter.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace zarvel {

class RendererPresenter final : public WindowPresenter {
 public:
  // Who calls: make_window_presenter, once the window is made. The renderer itself is made
  // by the set-up's CreateDevice step: an accelerated one that waits for the vertical blank,
  // else SDL's software renderer.
  explicit RendererPresenter(SDL_Window* window) : window_(window) {}
  ~RendererPresenter() override;
  RendererPresenter(const RendererPresenter&) = delete;
  RendererPresenter& operator=(const RendererPresenter&) = delete;

  std::uint32_t sdl_format() override;
  bool perform(DisplaySetupStep step, int width, int height) override;
  void release() override;
  bool ready() const override { return renderer_ != nullptr; }
  bool restore() override;
  DevicePacing pacing() const override { return pacing_; }
  bool draw(const Surface& back, int x, int y, int factor, Rgb background,
            const Damage& changed) override;
  void show() override;
  void fill(Rgb color) override;

 private:
  // A texture for back surfaces of this size and format; false when none can be made.
  bool ensure_texture(int width, int height, PixelFormat format);
  void destroy_texture();

  SDL_Window* window_;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int texture_width_ = 0;
  int texture_height_ = 0;
  PixelFormat texture_for_ = PixelFormat::Xrgb8888;
  bool texture_takes_back_as_it_is_ = false;
  bool texture_holds_last_ = false;  // the last frame is in the texture, whole
  DevicePacing pacing_ = DevicePacing::NotClaimed;
};

}  // namespace zarvel
