// The desktop targets' program platform: SDL's window, or the headless run's off-screen display.
#include "platform/sdl/sdl_desktop_program_platform.h"

#include <memory>
#include <string>

#include "platform/headless_display.h"
#include "platform/sdl/sdl_input_devices.h"
#include "platform/sdl/sdl_program_platform.h"
#include "platform/sdl/sdl_text.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/x11_display_loss.h"

namespace zarvel {
namespace {

// Without a window there is nothing to put a box on: the text is on standard error already.
class NoErrorBox final : public ErrorBox {
 public:
  void show(std::string_view, std::string_view) override {}
};

class SdlDesktopProgramPlatform final : public SdlProgramPlatform {
 public:
  SdlDesktopProgramPlatform(const SdlDesktopHooks& hooks, DisplayMode mode,
                            HeadlessSurface headless, std::string_view desktop_name)
      : SdlProgramPlatform(
            hooks.start_sdl(desktop_name),
            [&hooks] { return std::make_unique<SdlTextRenderer>(hooks.make_font_finder()); },
            mode == DisplayMode::Window ? make_sdl_keyboard : nullptr),
        hooks_(hooks),
        mode_(mode),
        headless_(headless),
        desktop_name_(desktop_name),
        headless_display_(PixelFormat::Xrgb8888) {}

  ~SdlDesktopProgramPlatform() override {
    window_box_.set_parent(nullptr);
    window_.reset();
  }

  void open_window(const WindowSettings& settings) override {
    if (mode_ != DisplayMode::Window) {
      // No screen to fit: auto is 1.
      headless_display_.set_scale(settings.automatic_scale ? 1 : settings.scale);
      return;
    }
    window_.emplace(settings);
    window_box_.set_parent(&*window_);
  }
  void set_window_icon(const std::vector<std::uint32_t>& argb) override {
    if (window_) window_->set_icon(argb);
  }
  std::pair<int, int> show_window() override {
    if (!window_) return {headless_.width, headless_.height};
    window_->show();
    return {window_->surface_width(), window_->surface_height()};
  }

  std::optional<WindowChoice> window_choice() const override {
    if (!window_) return std::nullopt;
    return window_->choice();
  }
  // A headless run is a tool's run: it neither reads nor writes a user's settings.
  std::optional<std::filesystem::path> settings_folder() const override {
    if (mode_ != DisplayMode::Window || desktop_name_.empty()) return std::nullopt;
    return hooks_.settings_folder(desktop_name_);
  }

  PicturesFolder pictures_folder() const override { return hooks_.pictures_folder(); }

  // The X server's loss, where there is one (x11_display_loss.h: nothing on Windows).
  void set_display_loss_handler(DisplayLossHandler* handler) override {
    set_x11_display_loss_handler(handler);
  }

  EventSource& events() override {
    if (window_) return *window_;
    return headless_events_;
  }
  DisplayDevice& display() override {
    if (window_) return *window_;
    return headless_display_;
  }
  const ForegroundWindow& foreground() const override {
    if (window_) return *window_;
    return headless_display_;
  }
  ErrorBox& error_box() override {
    if (mode_ == DisplayMode::Window) return window_box_;
    return no_box_;
  }

 private:
  SdlDesktopHooks hooks_;
  DisplayMode mode_;
  HeadlessSurface headless_;
  std::string desktop_name_;
  SdlErrorBox window_box_;
  NoErrorBox no_box_;
  SdlEventSource headless_events_;
  HeadlessDisplay headless_display_;
  // Last, so that it goes first: the window before the devices and SDL itself.
  std::optional<SdlWindow> window_;
};

}  // namespace

std::unique_ptr<ProgramPlatform> make_sdl_desktop_platform(const SdlDesktopHooks& hooks,
                                                           DisplayMode mode,
                                                           HeadlessSurface headless,
                                                           std::string_view desktop_name) {
  return std::make_unique<SdlDesktopProgramPlatform>(hooks, mode, headless, desktop_name);
}

}  // namespace zarvel
