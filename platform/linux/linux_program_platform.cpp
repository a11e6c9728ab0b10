// The Linux desktop's platform: SDL2's window (X11 or Wayland), events, keyboard, joystick, sound
// output and text, or, for --headless, an off-screen display with SDL's sound output and
// joystick and no keyboard.
#include "platform/program_platform.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "base/errors.h"
#include "platform/headless_display.h"
#include "platform/linux/alsa_messages.h"
#include "platform/linux/fontconfig_font_finder.h"
#include "platform/linux/user_config_folder.h"
#include "platform/linux/xdg_pictures_folder.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_input_devices.h"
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

class LinuxProgramPlatform final : public ProgramPlatform {
 public:
  LinuxProgramPlatform(DisplayMode mode, HeadlessSurface headless, std::string_view desktop_name)
      : mode_(mode),
        headless_(headless),
        desktop_name_(desktop_name),
        library_(desktop_name),
        text_(make_fontconfig_font_finder()),
        headless_display_(PixelFormat::Xrgb8888) {
    audio_ = make_sdl_audio_output();
    joystick_ = make_sdl_joystick();
    if (mode_ == DisplayMode::Window) keyboard_ = make_sdl_keyboard();
  }

  ~LinuxProgramPlatform() override {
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
    return user_config_folder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"), desktop_name_);
  }

  PicturesFolder pictures_folder() const override {
    return xdg_pictures_folder(process_environment);
  }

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
  TextRenderer& text_renderer() override { return text_; }
  const MillisecondClock& clock() const override { return clock_; }
  AudioOutput& audio_output() override { return *audio_; }
  KeyboardDevice* keyboard() override { return keyboard_.get(); }
  JoystickDevice* joystick() override { return joystick_.get(); }

 private:
  DisplayMode mode_;
  HeadlessSurface headless_;
  std::string desktop_name_;
  // Before SDL starts and after it has ended: no sound library's complaints on the terminal.
  // Nothing before the library starts a thread (the text renderer's font finder does).
  AlsaMessagesSilenced alsa_messages_;
  SdlLibrary library_;
  SystemClock clock_;
  SdlTextRenderer text_;
  SdlErrorBox window_box_;
  NoErrorBox no_box_;
  SdlEventSource headless_events_;
  HeadlessDisplay headless_display_;
  std::unique_ptr<AudioOutput> audio_;
  std::unique_ptr<JoystickDevice> joystick_;
  std::unique_ptr<KeyboardDevice> keyboard_;
  // Last, so that it goes first: the window before the devices and SDL itself.
  std::optional<SdlWindow> window_;
};

}  // namespace

std::unique_ptr<ProgramPlatform> make_program_platform(DisplayMode mode, HeadlessSurface headless,
                                                       std::string_view desktop_name) {
  return std::make_unique<LinuxProgramPlatform>(mode, headless, desktop_name);
}

}  // namespace zarvel
