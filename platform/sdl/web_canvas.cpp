// The page's canvas as the main window: its events, its display device, its focus.
#include "platform/sdl/web_canvas.h"

#include <SDL.h>

#include <string>

#include "base/errors.h"
#include "pixels/colors.h"
#include "platform/sdl/sdl_renderer_steps.h"
#include "platform/sdl/sdl_window_events.h"

namespace zarvel {

struct WebCanvas::State {
  // What the canvas shows around the back surface: the colour of the last fill.
  Rgb background = clBtnFace;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int texture_width = 0;
  int texture_height = 0;

  void destroy_renderer() {
    if (texture != nullptr) SDL_DestroyTexture(texture);
    texture = nullptr;
    texture_width = texture_height = 0;
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    renderer = nullptr;
  }

  bool ensure_texture(int width, int height) {
    if (texture != nullptr && texture_width == width && texture_height == height) return true;
    if (texture != nullptr) SDL_DestroyTexture(texture);
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                width, height);
    texture_width = texture ? width : 0;
    texture_height = texture ? height : 0;
    return texture != nullptr;
  }
};

WebCanvas::WebCanvas(const WindowSettings& settings, int width, int height)
    : state_(std::make_unique<State>()), width_(width), height_(height) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    throw EOSError(std::string("Cannot open the display: ") + SDL_GetError());
  }
  // Not resizable: SDL would then take the canvas's size on the page (its CSS size, which the
  // page scales) as the window's, and the drawing surface would follow it.
  state_->window = SDL_CreateWindow(settings.caption.c_str(), SDL_WINDOWPOS_UNDEFINED,
                                    SDL_WINDOWPOS_UNDEFINED, width, height, 0);
  if (state_->window == nullptr) {
    const std::string reason = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw EOSError("Cannot make the window: " + reason);
  }
}

WebCanvas::~WebCanvas() { state_->destroy_renderer(); }

std::optional<WindowEvent> WebCanvas::poll() {
  while (true) {
    SDL_Event raw;
    if (SDL_PollEvent(&raw) == 0) return std::nullopt;
    if (std::optional<WindowEvent> event = window_event_from(raw)) return event;
  }
}

std::optional<WindowEvent> WebCanvas::wait(std::optional<std::uint32_t>) { return poll(); }

// The canvas's pixels are 8 bits a channel, whatever the screen: the back surface's default is
// the same as a headless run's.
PixelFormat WebCanvas::screen_format() const { return PixelFormat::Xrgb8888; }

bool WebCanvas::perform(DisplaySetupStep step, int width, int height) {
  State& s = *state_;
  switch (step) {
    case DisplaySetupStep::LoadDriver:
      return SDL_GetNumRenderDrivers() > 0;
    case DisplaySetupStep::CreateDevice:
      // The software renderer draws into a 2D canvas; a WebGL canvas reads back blank once
      // presented, and the picture is the same either way.
      s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
      return s.renderer != nullptr;
    case DisplaySetupStep::QueryInterface: {
      SDL_RendererInfo info;
      return SDL_GetRendererInfo(s.renderer, &info) == 0;
    }
    case DisplaySetupStep::CreateScreenSurface:
      return s.ensure_texture(width, height);
    default:
      return renderer_answers_step(s.renderer, step, width, height);
  }
}

void WebCanvas::release() { state_->destroy_renderer(); }

// Never waits, asked or not: the frame step runs in an animation frame, one a display refresh,
// and the browser shows the canvas at the next refresh.
void WebCanvas::present(const Surface& back, int x, int y, VerticalBlank, const Damage&) {
  State& s = *state_;
  if (s.renderer == nullptr || !s.ensure_texture(back.width(), back.height())) return;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(s.texture, nullptr, &pixels, &pitch) != 0) return;
  convert_to_xrgb8888(back, static_cast<std::byte*>(pixels), pitch);
  SDL_UnlockTexture(s.texture);
  SDL_SetRenderDrawColor(s.renderer, s.background.red, s.background.green, s.background.blue, 255);
  SDL_RenderClear(s.renderer);
  const SDL_Rect destination{x, y, back.width(), back.height()};
  SDL_RenderCopy(s.renderer, s.texture, nullptr, &destination);
  SDL_RenderPresent(s.renderer);
}

void WebCanvas::fill_background(Rgb color) {
  State& s = *state_;
  s.background = color;
  if (s.renderer != nullptr) {
    // Shown with the next present, which follows at once (a repaint) or with the next frame.
    SDL_SetRenderDrawColor(s.renderer, color.red, color.green, color.blue, 255);
    SDL_RenderClear(s.renderer);
    return;
  }
  // No renderer (the set-up failed or the surface was released): the canvas itself.
  if (SDL_Surface* surface = SDL_GetWindowSurface(s.window)) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, color.red, color.green, color.blue));
    SDL_UpdateWindowSurface(s.window);
  }
}

bool WebCanvas::main_window_in_front() const {
  return (SDL_GetWindowFlags(state_->window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

}  // namespace zarvel
