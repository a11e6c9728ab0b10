// The page's canvas as the main window: its events, its display device, its focus.
#include "platform/web/web_canvas.h"

#include <SDL.h>

#include <optional>
#include <string>

#include "base/errors.h"
#include "pixels/colors.h"
#include "platform/sdl/sdl_window_events.h"
#include "platform/web/web_canvas_image.h"

namespace zarvel {

struct WebCanvas::State {
  // What the canvas shows around the back surface: the colour of the last fill.
  Rgb background = clBtnFace;
  SDL_Window* window = nullptr;
  // Made with the window, the canvas's size.
  std::optional<CanvasImage> image;
  // Set up (by the set-up's steps) and not released: presents show frames.
  bool set_up = false;
  // Whether the application was last told that the canvas is in front (it starts active).
  bool told_in_front = true;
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
  state_->image.emplace(width, height);
}

// The window stays, and the canvas keeps its last frame.
WebCanvas::~WebCanvas() = default;

// The page is in front while it is shown and has the focus: a hidden page (another tab, a
// minimised browser) and a page whose window lost the focus are both behind, as a desktop
// window is while another one is active. SDL's focus and visibility events each become one
// FocusGained or FocusLost when they change that, and nothing otherwise.
std::optional<WindowEvent> WebCanvas::poll() {
  while (true) {
    SDL_Event raw;
    if (SDL_PollEvent(&raw) == 0) return std::nullopt;
    if (raw.type == SDL_WINDOWEVENT &&
        (raw.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
         raw.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
         raw.window.event == SDL_WINDOWEVENT_SHOWN || raw.window.event == SDL_WINDOWEVENT_HIDDEN)) {
      const bool in_front = main_window_in_front();
      if (in_front == state_->told_in_front) continue;
      state_->told_in_front = in_front;
      return WindowEvent{in_front ? WindowEventKind::FocusGained : WindowEventKind::FocusLost};
    }
    if (std::optional<WindowEvent> event = window_event_from(raw)) return event;
  }
}

std::optional<WindowEvent> WebCanvas::wait(std::optional<std::uint32_t>) { return poll(); }

// The canvas's pixels are 8 bits a channel, whatever the screen: the back surface's default is
// the same as a headless run's.
PixelFormat WebCanvas::screen_format() const { return PixelFormat::Xrgb8888; }

// The canvas has all that the set-up's steps make (a 2D canvas is always there and always
// takes the back surface): each step succeeds, as a headless run's do.
bool WebCanvas::perform(DisplaySetupStep step, int, int) {
  if (step == DisplaySetupStep::CreateDevice) state_->set_up = true;
  return true;
}

void WebCanvas::release() { state_->set_up = false; }

// Never waits, asked or not: the frame step runs in an animation frame, one a display refresh,
// and the browser shows the canvas at the next refresh. The canvas's pixels are the surface's
// (the page scales the canvas itself), so a frame is shown at scale 1; only what changed is
// converted and put on the canvas.
int WebCanvas::present(const Surface& back, int x, int y, VerticalBlank, const Damage& changed) {
  State& s = *state_;
  if (!s.set_up) return 0;
  s.image->show(back, x, y, s.background, changed);
  return 1;
}

// Shown with the next present while set up (the background is part of the frame); at once
// while not (before the set-up, or once the surface was released).
void WebCanvas::fill_background(Rgb color) {
  state_->background = color;
  if (!state_->set_up) state_->image->fill(color);
}

bool WebCanvas::main_window_in_front() const {
  const Uint32 flags = SDL_GetWindowFlags(state_->window);
  return (flags & SDL_WINDOW_INPUT_FOCUS) != 0 && (flags & SDL_WINDOW_HIDDEN) == 0;
}

}  // namespace zarvel
