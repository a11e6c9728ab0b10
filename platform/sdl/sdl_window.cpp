// The main window, its events, its display device and the error box, on SDL2.
#include "platform/sdl/sdl_window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "base/errors.h"
#include "pixels/colors.h"
#include "platform/sdl/sdl_session_bus.h"
#include "platform/sdl/sdl_stop_signals.h"
#include "platform/sdl/sdl_window_events.h"
#include "platform/sdl/sdl_window_framebuffer.h"
#include "platform/sdl/x11_display_loss.h"
#include "platform/sdl/x11_indexed_window.h"

namespace zarvel {
namespace {

// How long show() waits for the window manager to frame the window before placing it; later
// frames are still caught by the event loop.
constexpr Uint32 kFrameWaitMilliseconds = 500;

bool wait_for_event(SDL_Event& event, std::optional<std::uint32_t> timeout_ms) {
  if (timeout_ms) {
    return SDL_WaitEventTimeout(
               &event, static_cast<int>(std::min<std::uint32_t>(*timeout_ms, INT32_MAX))) != 0;
  }
  return SDL_WaitEvent(&event) != 0;
}

// The window framebuffer's set-up: the window's surface is the device; it takes a back
// surface of any size and never paces itself.
bool perform_framebuffer_step(DisplaySetupStep step, WindowFramebuffer& framebuffer, bool& ready) {
  if (step == DisplaySetupStep::CreateDevice) ready = framebuffer.available();
  return step == DisplaySetupStep::LoadDriver || ready;
}

}  // namespace

SdlLibrary::SdlLibrary() {
  keep_session_bus_from_autolaunching();
  // SDL's own handlers turn only SIGINT and SIGTERM into a quit request, and not while an
  // error box is up: ours do it for SIGHUP too, and end the box.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_EVENTS) != 0) {
    throw EOSError(std::string("Cannot start SDL: ") + SDL_GetError());
  }
  stop_signals_ = std::make_unique<SdlStopSignals>();
}

SdlLibrary::~SdlLibrary() {
  stop_signals_.reset();
  SDL_Quit();
}

std::optional<WindowEvent> SdlEventSource::poll() {
  // Only the quit request means anything without a window; everything else is drained.
  while (true) {
    SDL_Event raw;
    if (SDL_PollEvent(&raw) == 0) return std::nullopt;
    if (raw.type == SDL_QUIT) return WindowEvent{WindowEventKind::Quit};
  }
}

std::optional<WindowEvent> SdlEventSource::wait(std::optional<std::uint32_t> timeout_ms) {
  SDL_Event raw;
  if (wait_for_event(raw, timeout_ms) && raw.type == SDL_QUIT)
    return WindowEvent{WindowEventKind::Quit};
  return std::nullopt;
}


struct SdlWindow::State {
  // What the drawing area shows around the back surface: the colour of the last fill.
  Rgb background = clBtnFace;
  WindowSettings settings;
  SDL_Window* window = nullptr;
  SDL_Surface* icon = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int texture_width = 0;
  int texture_height = 0;
  bool renderer_paces = false;  // the renderer waits for the vertical blank itself
  // A window without OpenGL presents through its framebuffer (made with the window, set up
  // as the device by the surface's set-up) instead of a renderer.
  std::unique_ptr<WindowFramebuffer> framebuffer;
  bool framebuffer_ready = false;
  bool lost = false;
  bool placed = false;
  bool video_started = false;
  Uint64 next_vertical_blank = 0;

  void place_if_framed() {
    if (placed) return;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) {
      placed = true;  // this video driver cannot tell: leave the window where it is
      return;
    }
    const FrameExtents frame{left, right, top, bottom};
    if (!frame.any()) return;
    const ClientPlacement client = client_placement(settings, frame);
    SDL_SetWindowSize(window, client.width, client.height);
    SDL_SetWindowPosition(window, client.x, client.y);
    placed = true;
  }

  // Whether a later size change of the window is queued already: in a burst of resizes only
  // the last one matters, and each one taken would make a back surface of its own.
  static bool later_size_change_queued() {
    constexpr int kLookAhead = 32;
    SDL_Event queued[kLookAhead];
    const int count =
        SDL_PeepEvents(queued, kLookAhead, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    return std::any_of(queued, queued + std::max(count, 0), [](const SDL_Event& event) {
      return event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED;
    });
  }

  // A window manager that ignores the window's largest size, or a display without one,
  // may still make it larger: the window goes back to the largest size, and the program
  // takes that size.
  void bound(WindowEvent& event) {
    if (event.width <= kLargestSurfaceSide && event.height <= kLargestSurfaceSide) return;
    event.width = std::min(event.width, kLargestSurfaceSide);
    event.height = std::min(event.height, kLargestSurfaceSide);
    SDL_SetWindowSize(window, event.width, event.height);
  }

  // An event from SDL's queue in the program's terms; nothing for the events the program
  // does not take.
  std::optional<WindowEvent> take(const SDL_Event& raw) {
    std::optional<WindowEvent> event = window_event_from(raw);
    if (!event) return std::nullopt;
    if (event->kind == WindowEventKind::Resized) {
      if (later_size_change_queued()) return std::nullopt;
      bound(*event);
    }
    note(*event);
    return event;
  }

  // What every event taken from the queue tells the window: a lost screen, and (until the
  // window has been placed) that the window manager may have framed it by now.
  void note(const WindowEvent& event) {
    if (event.kind == WindowEventKind::RenderTargetsReset ||
        event.kind == WindowEventKind::RenderDeviceReset) {
      lost = true;
    }
    if (!placed) place_if_framed();
  }

  void destroy_renderer() {
    if (texture != nullptr) SDL_DestroyTexture(texture);
    texture = nullptr;
    texture_width = texture_height = 0;
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    renderer = nullptr;
    framebuffer_ready = false;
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

  // Where the renderer does not pace itself, sleep until the display's next refresh.
  void wait_for_vertical_blank() {
    SDL_DisplayMode mode;
    int refresh = 60;
    if (SDL_GetCurrentDisplayMode(std::max(SDL_GetWindowDisplayIndex(window), 0), &mode) == 0 &&
        mode.refresh_rate > 0) {
      refresh = mode.refresh_rate;
    }
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    const Uint64 period = frequency / static_cast<Uint64>(refresh);
    const Uint64 now = SDL_GetPerformanceCounter();
    if (next_vertical_blank == 0 || next_vertical_blank + period < now) {
      next_vertical_blank = now + period;  // start a fresh grid after a pause
    }
    while (next_vertical_blank <= now) next_vertical_blank += period;
    const Uint64 left = next_vertical_blank - now;
    SDL_Delay(static_cast<Uint32>(left * 1000 / frequency));
    next_vertical_blank += period;
  }
};

void SdlErrorBox::show(std::string_view caption, std::string_view text) {
  const std::string title(caption);
  const std::string message(text);
  // Without a display the box cannot be shown; the text is on standard error already. Once a
  // stop signal has come the run is ending: no box waits for the user then.
  const SdlStopSignals::ErrorBoxShowing showing;
  if (SdlStopSignals::stop_requested()) return;
  SDL_Window* parent = parent_ != nullptr ? parent_->state_->window : nullptr;
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), parent);
}

SdlWindow::SdlWindow(const WindowSettings& settings) : state_(std::make_unique<State>()) {
  state_->settings = settings;
  if (!settings.desktop_name.empty()) {
    // SDL names the window's class after the executable unless told otherwise, and reads the
    // name from these variables (not hints) when it makes the window: the desktop entry's
    // StartupWMClass must match it, whatever the executable is called.
    ::setenv("SDL_VIDEO_X11_WMCLASS", settings.desktop_name.c_str(), 1);
    ::setenv("SDL_VIDEO_WAYLAND_WMCLASS", settings.desktop_name.c_str(), 1);
    SDL_SetHint(SDL_HINT_APP_NAME, settings.desktop_name.c_str());
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    throw EOSError(std::string("Cannot open the display: ") + SDL_GetError());
  }
  state_->video_started = true;
  // When no real display answers, SDL falls back on its off-screen driver, whose window nobody
  // can see or close: unless that driver was asked for by name, this is no display at all.
  const char* requested = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  const char* driver = SDL_GetCurrentVideoDriver();
  if ((requested == nullptr || requested[0] == '\0') && driver != nullptr &&
      (std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy")) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    state_->video_started = false;
    throw EOSError("Cannot open the display: no display was found");
  }
  if (driver != nullptr && std::string_view(driver) == "x11") watch_for_x11_display_loss();
  // Made for OpenGL from the start when that is the renderer to come, so that making the
  // renderer does not re-create the window.
  Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE;
  SDL_RendererInfo first;
  if (SDL_GetNumRenderDrivers() > 0 && SDL_GetRenderDriverInfo(0, &first) == 0 &&
      std::string_view(first.name) == "opengl") {
    flags |= SDL_WINDOW_OPENGL;
  }
  const auto make = [&](Uint32 with) {
    return SDL_CreateWindow(settings.caption.c_str(), settings.left, settings.top,
                            std::max(settings.width, 1), std::max(settings.height, 1), with);
  };
  state_->window = make(flags);
  if (state_->window == nullptr && (flags & SDL_WINDOW_OPENGL) != 0) {
    // No OpenGL here (an X server without GLX, an 8-bit screen): a plain window, shown
    // through its framebuffer.
    const Uint32 plain = flags & ~static_cast<Uint32>(SDL_WINDOW_OPENGL);
    state_->window = make(plain);
    if (state_->window != nullptr &&
        SDL_GetWindowPixelFormat(state_->window) == SDL_PIXELFORMAT_UNKNOWN) {
      if (const unsigned long visual = x11_indexed_visual(state_->window)) {
        SDL_DestroyWindow(state_->window);
        SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, std::to_string(visual).c_str());
        state_->window = make(plain);
      }
    }
    if (state_->window != nullptr) {
      state_->framebuffer = std::make_unique<WindowFramebuffer>(state_->window);
    }
  }
  if (state_->window == nullptr) {
    const std::string reason = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    state_->video_started = false;
    throw EOSError("Cannot make the window: " + reason);
  }
  SDL_SetWindowMaximumSize(state_->window, kLargestSurfaceSide, kLargestSurfaceSide);
  if (!settings.icon_argb.empty()) set_icon(settings.icon_argb);
}

void SdlWindow::set_icon(const std::vector<std::uint32_t>& argb) {
  constexpr int kSize = 32;
  if (argb.size() != kSize * kSize) return;
  state_->settings.icon_argb = argb;
  if (state_->icon != nullptr) SDL_FreeSurface(state_->icon);
  // SDL copies the pixels into the window's icon; the surface only borrows them meanwhile.
  state_->icon = SDL_CreateRGBSurfaceWithFormatFrom(state_->settings.icon_argb.data(), kSize, kSize,
                                                    32, kSize * 4, SDL_PIXELFORMAT_ARGB8888);
  if (state_->icon != nullptr) SDL_SetWindowIcon(state_->window, state_->icon);
}

SdlWindow::~SdlWindow() {
  state_->destroy_renderer();
  state_->framebuffer.reset();  // its colour map goes before the window
  if (state_->icon != nullptr) SDL_FreeSurface(state_->icon);
  if (state_->window != nullptr) SDL_DestroyWindow(state_->window);
  if (state_->video_started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlWindow::show() {
  SDL_ShowWindow(state_->window);
  const Uint32 start = SDL_GetTicks();
  while (!state_->placed && SDL_GetTicks() - start < kFrameWaitMilliseconds) {
    SDL_PumpEvents();  // events stay queued for the message loop
    state_->place_if_framed();
    if (!state_->placed) SDL_Delay(10);
  }
}

int SdlWindow::client_width() const {
  int width = 0;
  SDL_GetWindowSize(state_->window, &width, nullptr);
  return width;
}

int SdlWindow::client_height() const {
  int height = 0;
  SDL_GetWindowSize(state_->window, nullptr, &height);
  return height;
}

std::optional<WindowEvent> SdlWindow::poll() {
  while (true) {
    SDL_Event raw;
    if (SDL_PollEvent(&raw) == 0) return std::nullopt;
    if (std::optional<WindowEvent> event = state_->take(raw)) return event;
  }
}

std::optional<WindowEvent> SdlWindow::wait(std::optional<std::uint32_t> timeout_ms) {
  SDL_Event raw;
  if (!wait_for_event(raw, timeout_ms)) return std::nullopt;
  return state_->take(raw);
}

PixelFormat SdlWindow::screen_format() const {
  // The framebuffer's own format: on an 8-bit screen it differs from the one SDL names.
  const Uint32 format = state_->framebuffer ? state_->framebuffer->format()
                                            : SDL_GetWindowPixelFormat(state_->window);
  switch (format) {
    case SDL_PIXELFORMAT_INDEX8:
      return PixelFormat::Indexed8;
    case SDL_PIXELFORMAT_RGB555:
    case SDL_PIXELFORMAT_BGR555:
      return PixelFormat::Rgb555;
    case SDL_PIXELFORMAT_RGB565:
    case SDL_PIXELFORMAT_BGR565:
      return PixelFormat::Rgb565;
    case SDL_PIXELFORMAT_RGB24:
    case SDL_PIXELFORMAT_BGR24:
      return PixelFormat::Rgb888;
    default:
      return PixelFormat::Xrgb8888;
  }
}

bool SdlWindow::perform(DisplaySetupStep step, int width, int height) {
  State& s = *state_;
  if (s.framebuffer) {
    s.renderer_paces = false;
    return perform_framebuffer_step(step, *s.framebuffer, s.framebuffer_ready);
  }
  switch (step) {
    case DisplaySetupStep::LoadDriver:
      return SDL_GetNumRenderDrivers() > 0;
    case DisplaySetupStep::CreateDevice: {
      s.renderer =
          SDL_CreateRenderer(s.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
      if (s.renderer == nullptr)
        s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
      return s.renderer != nullptr;
    }
    case DisplaySetupStep::QueryInterface: {
      SDL_RendererInfo info;
      if (SDL_GetRendererInfo(s.renderer, &info) != 0) return false;
      s.renderer_paces = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
      return true;
    }
    case DisplaySetupStep::CreateScreenSurface:
      return s.ensure_texture(width, height);
    case DisplaySetupStep::CreateBackSurfaceVideo: {
      SDL_RendererInfo info;
      if (SDL_GetRendererInfo(s.renderer, &info) != 0) return false;
      return (info.max_texture_width == 0 || width <= info.max_texture_width) &&
             (info.max_texture_height == 0 || height <= info.max_texture_height);
    }
    case DisplaySetupStep::Find3DDevice: {
      SDL_RendererInfo info;
      return SDL_GetRendererInfo(s.renderer, &info) == 0 && info.name != nullptr &&
             info.name[0] != 0;
    }
    case DisplaySetupStep::CooperativeLevel:
    case DisplaySetupStep::CreateClipper:
    case DisplaySetupStep::CreatePalette:
    case DisplaySetupStep::CreateBackSurfaceSystem:
    case DisplaySetupStep::Query3DInterface:
    case DisplaySetupStep::Create3DDevice:
    case DisplaySetupStep::LoadRetainedMode:
    case DisplaySetupStep::CreateRetainedMode:
    case DisplaySetupStep::CreateRetainedDevice:
      return s.renderer != nullptr;
  }
  return false;
}

void SdlWindow::release() {
  state_->destroy_renderer();
  state_->lost = false;
}

bool SdlWindow::screen_lost() const { return state_->lost; }

bool SdlWindow::restore_screen() {
  State& s = *state_;
  if (s.framebuffer_ready) {
    s.lost = false;
    return true;
  }
  if (s.renderer == nullptr) return false;
  // The textures are gone with the device's memory; the next present makes a new one.
  if (s.texture != nullptr) SDL_DestroyTexture(s.texture);
  s.texture = nullptr;
  s.texture_width = s.texture_height = 0;
  s.lost = false;
  return true;
}

void SdlWindow::present(const Surface& back, int x, int y, VerticalBlank wait) {
  State& s = *state_;
  if (s.framebuffer_ready) {
    s.framebuffer->draw(back, x, y, s.background);
    // Never paced by SDL here (its software paths do not wait on a display of 0 Hz): by ours.
    if (wait == VerticalBlank::Wait) s.wait_for_vertical_blank();
    s.framebuffer->show();
    return;
  }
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
  if (wait == VerticalBlank::Wait && !s.renderer_paces) s.wait_for_vertical_blank();
  SDL_RenderPresent(s.renderer);
}

void SdlWindow::fill_background(Rgb color) {
  State& s = *state_;
  s.background = color;
  if (s.framebuffer) {
    s.framebuffer->fill(color);
    if (!s.framebuffer_ready) s.framebuffer->show();  // nothing else will show it
    return;
  }
  if (s.renderer != nullptr) {
    // Shown with the next present, which follows at once (a repaint) or with the next frame
    // (a restore): presenting here too would wait for one more vertical blank.
    SDL_SetRenderDrawColor(s.renderer, color.red, color.green, color.blue, 255);
    SDL_RenderClear(s.renderer);
    return;
  }
  // No renderer (the set-up failed or the surface was released): the window's own surface.
  if (SDL_Surface* surface = SDL_GetWindowSurface(s.window)) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, color.red, color.green, color.blue));
    SDL_UpdateWindowSurface(s.window);
  }
}

bool SdlWindow::main_window_in_front() const {
  return (SDL_GetWindowFlags(state_->window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

}  // namespace zarvel
