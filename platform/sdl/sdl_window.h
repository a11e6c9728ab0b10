// The main window on SDL2: the window itself (caption, outer geometry, icon, focus, its scale
// and fullscreen with their keys), its event queue in the program's terms, the display device
// behind the drawing surface (a renderer with one streaming texture, or the window's framebuffer
// where OpenGL is a software rasteriser or is not to be had: sdl_present_path.h chooses), paced to
// the display's refresh, and the error box. No SDL type appears here, so the wiring can include it.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/display_device.h"
#include "platform/error_box.h"
#include "platform/foreground.h"
#include "platform/sdl/sdl_session.h"
#include "platform/window_event.h"
#include "platform/window_settings.h"

namespace zarvel {

class SdlStopSignals;

// Owns SDL's lifetime for the process: SDL_Init on construction, SDL_Quit on destruction; and
// with it the process-wide settings SDL needs first (no session bus of its own, the name the
// desktop knows the window's class by, our handling of the stop signals). Who makes it: the
// desktop target's start_sdl hook (sdl_desktop_program_platform.h), before any thread of the program starts, since some of those settings are
// environment variables and setenv may not run beside another thread's getenv.
class SdlLibrary final : public SdlSession {
 public:
  // `desktop_name`: the window class's name (the desktop entry's StartupWMClass); empty for
  // SDL's default, the executable's name.
  explicit SdlLibrary(std::string_view desktop_name);
  ~SdlLibrary() override;
  SdlLibrary(const SdlLibrary&) = delete;
  SdlLibrary& operator=(const SdlLibrary&) = delete;

 private:
  std::unique_ptr<SdlStopSignals> stop_signals_;
};

// SDL's events without a window (the headless run): only the quit request (a stop signal)
// matters.
class SdlEventSource final : public EventSource {
 public:
  std::optional<WindowEvent> poll() override;
  std::optional<WindowEvent> wait(std::optional<std::uint32_t> timeout_ms) override;
};

class SdlWindow;

// SDL's message box, parented to the main window once the wiring has named it.
class SdlErrorBox final : public ErrorBox {
 public:
  // The box's parent from now on; null for none (before the window exists, after it is gone).
  void set_parent(const SdlWindow* window) { parent_ = window; }
  void show(std::string_view caption, std::string_view text) override;

 private:
  const SdlWindow* parent_ = nullptr;
};

class SdlWindow final : public EventSource, public DisplayDevice, public ForegroundWindow {
 public:
  // Makes the window hidden, never larger than kLargestSurfaceSide either way, and chooses how
  // its frames reach the screen; raises EOSError when there is no display to make it on. A
  // window that cannot have OpenGL (an X server without GLX, an 8-bit screen) is made without
  // it and presents through its framebuffer. The screensaver stays allowed while the window is
  // not fullscreen.
  explicit SdlWindow(const WindowSettings& settings);
  ~SdlWindow() override;
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Shows the window and places it so that its outer frame has the stored place and its client
  // area the stored size times the scale (once the window manager's frame is known; without a
  // frame the client area gets the outer size times the scale); then makes it fullscreen when
  // the settings ask.
  void show();
  // 32 x 32 pixels, 0xAARRGGBB, top row first.
  void set_icon(const std::vector<std::uint32_t>& argb);
  // The drawing surface's size: the client area's divided by the scale (the window's size
  // before it went fullscreen, while it is).
  int surface_width() const;
  int surface_height() const;
  // The scale and fullscreen the window has now (the scale it goes back to, while it is
  // fullscreen).
  WindowChoice choice() const;

  std::optional<WindowEvent> poll() override;
  std::optional<WindowEvent> wait(std::optional<std::uint32_t> timeout_ms) override;

  PixelFormat screen_format() const override;
  bool perform(DisplaySetupStep step, int width, int height) override;
  void release() override;
  bool screen_lost() const override;
  bool restore_screen() override;
  int present(const Surface& back, int x, int y, VerticalBlank wait,
              const Damage& changed) override;
  void fill_background(Rgb color) override;

  bool main_window_in_front() const override;

 private:
  friend class SdlErrorBox;  // parents its box to the window
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace zarvel
