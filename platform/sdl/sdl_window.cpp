// The main window, its events, its display device and the error box, on SDL2.
#include "platform/sdl/sdl_window.h"

#include <SDL.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>

#include "base/errors.h"
#include "pixels/colors.h"
#include "platform/refresh_pacer.h"
#include "platform/sdl/sdl_pixel_formats.h"
#include "platform/sdl/sdl_present_path.h"
#include "platform/sdl/sdl_session_bus.h"
#include "platform/sdl/sdl_stop_signals.h"
#include "platform/sdl/sdl_video_drivers.h"
#include "platform/sdl/sdl_window_events.h"
#include "platform/sdl/x11_display_loss.h"
#include "platform/sdl/x11_held_keys.h"
#include "platform/sdl/x11_indexed_window.h"
#include "platform/sdl/x11_screen_saver.h"
#include "platform/window_scale.h"

namespace zarvel {
namespace {

// How long show() waits for the window manager to frame the window before placing it; later
// frames are still caught by the event loop.
constexpr Uint32 kFrameWaitMilliseconds = 500;
// How long the video start-up may wait for the display's first answers: a server that
// accepts the connection and never answers would otherwise keep the start waiting for ever.
// Generous, for a remote display at the end of a slow link (the start-up asks dozens of
// questions, each a round trip).
constexpr auto kDisplayAnswerLimit = std::chrono::seconds(10);

std::string environment_value(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// What the start-up says when the display did not answer: which display, and the likely cause
// when the X authority file is one that Xlib can never read to its end (a FIFO, /dev/zero).
std::string display_unanswered() {
  const std::string requested = environment_value("SDL_VIDEODRIVER");
  const std::string x11 = environment_value("DISPLAY");
  const bool wayland = requested == "wayland" || (x11.empty() && requested.empty());
  std::string name = wayland ? environment_value("WAYLAND_DISPLAY") : x11;
  if (wayland && name.empty()) name = "wayland-0";
  std::string line = "the display " + name + " did not answer within " +
                     std::to_string(kDisplayAnswerLimit.count()) + " seconds";
  const std::string authority = environment_value("XAUTHORITY");
  struct stat status {};
  struct stat empty {};
  const bool endless = ::stat(authority.c_str(), &status) == 0 && !S_ISREG(status.st_mode) &&
                       !(::stat("/dev/null", &empty) == 0 && status.st_rdev == empty.st_rdev);
  if (!wayland && !authority.empty() && endless) {
    line += " (XAUTHORITY names " + authority + ", which is not a regular file)";
  }
  return line;
}

bool wait_for_event(SDL_Event& event, std::optional<std::uint32_t> timeout_ms) {
  if (timeout_ms) {
    return SDL_WaitEventTimeout(
               &event, static_cast<int>(std::min<std::uint32_t>(*timeout_ms, INT32_MAX))) != 0;
  }
  return SDL_WaitEvent(&event) != 0;
}

// SDL's performance counter in microseconds, and SDL_Delay to sleep on it.
class SdlPacingClock final : public PacingClock {
 public:
  std::uint64_t microseconds() const override {
    const Uint64 counter = SDL_GetPerformanceCounter();
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    // In two parts, so that no product overflows.
    return counter / frequency * 1'000'000 + counter % frequency * 1'000'000 / frequency;
  }
  void sleep_until(std::uint64_t microseconds) override {
    const std::uint64_t now = this->microseconds();
    if (microseconds > now) SDL_Delay(static_cast<Uint32>((microseconds - now) / 1000));
  }
};

// --scale auto on the screen the stored place lies on. Wayland scales the window by its
// output's own scale already (the window asks for its pixels in full), so there it is 1.
int automatic_scale_for(const WindowSettings& settings) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && std::string_view(driver) == "wayland") return 1;
  const SDL_Point place{settings.left, settings.top};
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(std::max(SDL_GetPointDisplayIndex(&place), 0), &mode) != 0) {
    return 1;
  }
  return automatic_scale(settings.width, mode.w);
}

}  // namespace

SdlLibrary::SdlLibrary(std::string_view desktop_name) {
  keep_session_bus_from_autolaunching();
  if (!desktop_name.empty()) {
    // SDL names the window's class after the executable unless told otherwise, and reads the
    // name from these variables (not hints) when it makes the window: the desktop entry's
    // StartupWMClass must match it, whatever the executable is called.
    const std::string name(desktop_name);
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", name.c_str(), 1);
    SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", name.c_str(), 1);
  }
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
  // How frames reach the screen, chosen once the window is made.
  std::unique_ptr<WindowPresenter> presenter;
  SdlPacingClock clock;
  RefreshPacer pacer{clock};
  // Keys still held when the focus comes back, handed to SDL as it takes the focus.
  HeldKeysAtFocus held_keys;
  bool lost = false;
  bool placed = false;
  bool video_started = false;
  // The factor surface pixels are shown at while the window is not fullscreen, counted in the
  // window's size units (the compositor's logical pixels on Wayland).
  int scale = 1;
  bool fullscreen = false;
  // The surface's size, as last given to the program; fullscreen keeps it.
  int surface_width = 1;
  int surface_height = 1;
  // The client area's size, and the same in pixels (larger where the output is scaled).
  int client_width = 1;
  int client_height = 1;
  int pixel_width = 1;
  int pixel_height = 1;
  // Set by every event of the window (exposed, resized, shown again...): the next present
  // redraws everything, whatever the back surface says changed.
  bool redraw_all = true;
  const Damage everything{};  // a damage list that is always whole
  // An event the window made itself (a new scale on a maximised window, Ctrl+Q): the next one.
  std::optional<WindowEvent> made;
  // The last press of one of the window's keys that it carried out.
  std::optional<WindowKeyPress> last_window_key;

  // A client side at scale 1 at the current scale, within the window's largest size.
  int scaled(int side) const {
    return static_cast<int>(
        std::min<long long>(static_cast<long long>(side) * scale, kLargestSurfaceSide));
  }

  void measure() {
    SDL_GetWindowSize(window, &client_width, &client_height);
    SDL_GetWindowSizeInPixels(window, &pixel_width, &pixel_height);
  }

  // Where a back surface of this size goes in the client area, in pixels, at what factor, and
  // what shows around it: at the scale in a window; fullscreen at the largest factor that
  // fits, centred, the rest black.
  struct Shown {
    int x;
    int y;
    int factor;
    Rgb around;
  };
  Shown shown(int width, int height) const {
    if (!fullscreen) {
      // Where the output is scaled, each of the window's units is several pixels.
      const int pixel_ratio = client_width > 0 ? std::max(pixel_width / client_width, 1) : 1;
      return {0, 0, scale * pixel_ratio, background};
    }
    const int factor = fitting_scale(width, height, pixel_width, pixel_height);
    return {centred(pixel_width, width * factor), centred(pixel_height, height * factor), factor,
            clBlack};
  }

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
    SDL_SetWindowSize(window, scaled(client.width), scaled(client.height));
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
  // does not take. The window's own keys are carried out here.
  std::optional<WindowEvent> take(const SDL_Event& raw) {
    if (raw.type == SDL_WINDOWEVENT) {
      measure();
      redraw_all = true;
    }
    if (raw.type == SDL_WINDOWEVENT && raw.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
      held_keys.focus_gained(window);
    }
    if (held_keys.take_handed_over(raw)) return std::nullopt;
    if (const std::optional<WindowCommand> command =
            window_command_from(as_pressed(raw, last_window_key))) {
      last_window_key = WindowKeyPress{raw.key.keysym.sym, raw.key.timestamp};
      carry_out(*command);
      return std::exchange(made, std::nullopt);
    }
    std::optional<WindowEvent> event = window_event_from(raw);
    if (!event) return std::nullopt;
    note(*event);
    if (event->kind == WindowEventKind::Resized) {
      // Fullscreen keeps the surface's size; the screen only shows it larger.
      if (fullscreen || later_size_change_queued()) return std::nullopt;
      bound(*event);
      to_surface(*event);
    }
    return event;
  }

  // A client area's new size as the surface's: divided by the scale.
  void to_surface(WindowEvent& resized) {
    resized.width = surface_width = surface_side(resized.width, scale);
    resized.height = surface_height = surface_side(resized.height, scale);
  }

  void carry_out(WindowCommand command) {
    switch (command) {
      case WindowCommand::ToggleFullscreen:
        set_fullscreen(!fullscreen);
        break;
      case WindowCommand::LeaveFullscreen:
        // A windowed Esc is left alone: the toy's key table has no row for it.
        if (fullscreen) set_fullscreen(false);
        break;
      case WindowCommand::ScaleUp:
        change_scale(scale + 1);
        break;
      case WindowCommand::ScaleDown:
        change_scale(scale - 1);
        break;
      case WindowCommand::ResetScale:
        change_scale(1);
        break;
      case WindowCommand::Quit:
        made = WindowEvent{WindowEventKind::Quit};
        break;
    }
  }

  // Desktop fullscreen, at the screen's own mode. Leaving it, SDL and the window manager put
  // the window back at its place and size; the scale never changed meanwhile. The screensaver
  // is held off only while the toy fills the screen: a window on a desktop that nobody
  // watches must let the screen sleep.
  void set_fullscreen(bool on) {
    if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return;
    fullscreen = on;
    if (on) {
      SDL_DisableScreenSaver();
    } else {
      SDL_EnableScreenSaver();
      release_x11_screen_saver(window);
    }
    measure();
  }

  // Ctrl+=, Ctrl+- and Ctrl+0: the surface keeps its size and the window takes the new
  // scale's, while it fits on the screen. A maximised window keeps its size instead, and the
  // surface takes the new scale's share of it. Fullscreen, the screen chooses the factor: the
  // keys do nothing.
  void change_scale(int wanted) {
    if (fullscreen) return;
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED) != 0) {
      const int next = std::clamp(wanted, 1, kLargestScale);
      if (next == scale) return;
      scale = next;
      WindowEvent resized{WindowEventKind::Resized, client_width, client_height};
      to_surface(resized);
      made = resized;
      return;
    }
    const int display = std::max(SDL_GetWindowDisplayIndex(window), 0);
    SDL_Rect room{0, 0, kLargestSurfaceSide, kLargestSurfaceSide};
    if (SDL_GetDisplayUsableBounds(display, &room) != 0) {
      room = {0, 0, kLargestSurfaceSide, kLargestSurfaceSide};
    }
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) {
      top = left = bottom = right = 0;
    }
    const int next = stepped_scale(scale, wanted - scale, surface_width, surface_height,
                                   room.w - left - right, room.h - top - bottom);
    if (next == scale) return;
    scale = next;
    // SDL queues the size change at once; the window manager's answer follows it.
    SDL_SetWindowSize(window, surface_width * scale, surface_height * scale);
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

  // The refresh rate of the display the window is on; 0 where it names none.
  int refresh_rate() const {
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(std::max(SDL_GetWindowDisplayIndex(window), 0), &mode) != 0)
      return 0;
    return mode.refresh_rate;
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
  // The window class itself was named by SdlLibrary, before any thread started.
  if (!settings.desktop_name.empty()) SDL_SetHint(SDL_HINT_APP_NAME, settings.desktop_name.c_str());
  const bool driver_named = choose_video_drivers();
  // SDL holds the screensaver off from the start unless told otherwise; set_fullscreen holds
  // it off while the window fills the screen.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  {
    const SdlStopSignals::BoundedWait answer(kDisplayAnswerLimit, display_unanswered());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      throw EOSError(std::string("Cannot open the display: ") + SDL_GetError());
    }
  }
  state_->video_started = true;
  // When no real display answers, SDL falls back on its off-screen driver, whose window nobody
  // can see or close: unless that driver was asked for by name, this is no display at all.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver_named && driver != nullptr &&
      (std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy")) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    state_->video_started = false;
    throw EOSError("Cannot open the display: no display was found");
  }
  if (driver != nullptr && std::string_view(driver) == "x11") watch_for_x11_display_loss();
  // Made for OpenGL from the start when that is the renderer to come, so that neither making
  // the renderer nor looking at OpenGL's renderer name re-creates the window; never where the
  // framebuffer path needs no OpenGL (X11), so that no OpenGL library is loaded there.
  state_->scale = settings.automatic_scale ? automatic_scale_for(settings)
                                           : std::clamp(settings.scale, 1, kLargestScale);
  // Where the output is scaled (Wayland), the window asks for all its pixels, so that a
  // surface pixel stays a sharp block there too.
  Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  SDL_RendererInfo first;
  const std::string_view first_renderer =
      SDL_GetNumRenderDrivers() > 0 && SDL_GetRenderDriverInfo(0, &first) == 0 ? first.name : "";
  if (window_wants_opengl(current_video_driver(), current_render_driver(), first_renderer)) {
    flags |= SDL_WINDOW_OPENGL;
  }
  WindowOpenGl opengl =
      (flags & SDL_WINDOW_OPENGL) != 0 ? WindowOpenGl::Made : WindowOpenGl::NotAsked;
  const auto make = [&](Uint32 with) {
    return SDL_CreateWindow(settings.caption.c_str(), settings.left, settings.top,
                            state_->scaled(std::max(settings.width, 1)),
                            state_->scaled(std::max(settings.height, 1)), with);
  };
  state_->window = make(flags);
  if (state_->window == nullptr && opengl == WindowOpenGl::Made) {
    // No OpenGL here (an X server without GLX, an 8-bit screen): a plain window, shown
    // through its framebuffer.
    opengl = WindowOpenGl::Unavailable;
    flags &= ~static_cast<Uint32>(SDL_WINDOW_OPENGL);
    state_->window = make(flags);
  }
  // A plain window on a screen whose default visual SDL cannot draw (an 8-bit screen) is made
  // again on its indexed visual.
  if (state_->window != nullptr && (flags & SDL_WINDOW_OPENGL) == 0 &&
      SDL_GetWindowPixelFormat(state_->window) == SDL_PIXELFORMAT_UNKNOWN) {
    if (const unsigned long visual = x11_indexed_visual(state_->window)) {
      SDL_DestroyWindow(state_->window);
      SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, std::to_string(visual).c_str());
      state_->window = make(flags);
    }
  }
  if (state_->window == nullptr) {
    const std::string reason = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    state_->video_started = false;
    throw EOSError("Cannot make the window: " + reason);
  }
  state_->presenter = make_window_presenter(state_->window, opengl);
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
  state_->presenter.reset();  // the renderer, or the framebuffer's colour map, before the window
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
  State& s = *state_;
  s.measure();
  s.surface_width = surface_side(s.client_width, s.scale);
  s.surface_height = surface_side(s.client_height, s.scale);
  if (s.settings.fullscreen) s.set_fullscreen(true);
}

int SdlWindow::surface_width() const { return state_->surface_width; }
WindowChoice SdlWindow::choice() const { return {state_->scale, state_->fullscreen}; }
int SdlWindow::surface_height() const { return state_->surface_height; }

std::optional<WindowEvent> SdlWindow::poll() {
  if (state_->made) return std::exchange(state_->made, std::nullopt);
  while (true) {
    SDL_Event raw;
    if (SDL_PollEvent(&raw) == 0) return std::nullopt;
    if (std::optional<WindowEvent> event = state_->take(raw)) return event;
  }
}

std::optional<WindowEvent> SdlWindow::wait(std::optional<std::uint32_t> timeout_ms) {
  if (state_->made) return std::exchange(state_->made, std::nullopt);
  SDL_Event raw;
  if (!wait_for_event(raw, timeout_ms)) return std::nullopt;
  return state_->take(raw);
}

PixelFormat SdlWindow::screen_format() const {
  return pixel_format_of_screen(state_->presenter->sdl_format());
}

bool SdlWindow::perform(DisplaySetupStep step, int width, int height) {
  return state_->presenter->perform(step, width, height);
}

void SdlWindow::release() {
  state_->presenter->release();
  state_->lost = false;
}

bool SdlWindow::screen_lost() const { return state_->lost; }

bool SdlWindow::restore_screen() {
  if (!state_->presenter->restore()) return false;
  state_->lost = false;
  return true;
}

int SdlWindow::present(const Surface& back, int x, int y, VerticalBlank wait,
                       const Damage& changed) {
  State& s = *state_;
  WindowPresenter& presenter = *s.presenter;
  if (!presenter.ready()) return 0;
  const State::Shown shown = s.shown(back.width(), back.height());
  if (!presenter.draw(back, shown.x + x * shown.factor, shown.y + y * shown.factor, shown.factor,
                      shown.around, s.redraw_all ? s.everything : changed)) {
    return 0;
  }
  s.redraw_all = false;
  if (wait == VerticalBlank::Wait) s.pacer.before_present(s.refresh_rate(), presenter.pacing());
  presenter.show();
  if (wait == VerticalBlank::Wait) s.pacer.after_present();
  return shown.factor;
}

void SdlWindow::fill_background(Rgb color) {
  state_->background = color;
  state_->presenter->fill(color);
}

bool SdlWindow::main_window_in_front() const {
  return (SDL_GetWindowFlags(state_->window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

}  // namespace zarvel
