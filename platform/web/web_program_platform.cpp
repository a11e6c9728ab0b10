// The platform of a browser page (the web target, built with emscripten): the page's canvas as
// the window, SDL's keyboard (and the canvas's press as Space), the Gamepad API's joystick, Web
// Audio's sound output and the caption line as baked at build time. The message loop runs
// one turn an animation frame. There is no headless mode here (every page has its canvas) and
// no display to lose.
#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "base/errors.h"
#include "platform/program_platform.h"
#include "platform/sdl/sdl_program_platform.h"
#include "platform/web/web_canvas.h"
#include "platform/web/web_keyboard.h"
#include "platform/web/web_main_loop.h"
#include "platform/web/web_sound_start.h"
#include "platform/web/web_text.h"

namespace zarvel {
namespace {

// SDL for the page's lifetime.
class WebLibrary final : public SdlSession {
 public:
  WebLibrary() {
    if (SDL_Init(SDL_INIT_EVENTS) != 0) {
      throw EOSError(std::string("Cannot start SDL: ") + SDL_GetError());
    }
  }
  // SDL_Quit would destroy the window, and with it the canvas's last frame: the page ends with
  // the program's runtime instead.
  ~WebLibrary() override = default;
  WebLibrary(const WebLibrary&) = delete;
  WebLibrary& operator=(const WebLibrary&) = delete;
};

// SDL's message box, which in a page is the browser's alert: modal, as on the desktop.
class WebErrorBox final : public ErrorBox {
 public:
  void show(std::string_view caption, std::string_view text) override {
    const std::string title(caption);
    const std::string message(text);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), nullptr);
  }
};

class WebProgramPlatform final : public SdlProgramPlatform {
 public:
  WebProgramPlatform(int width, int height)
      : SdlProgramPlatform(std::make_unique<WebLibrary>(), make_web_text_renderer,
                           make_web_keyboard),
        width_(width),
        height_(height) {
    use_the_pages_audio_context();
    start_sound_on_finger_lift();
  }

  void open_window(const WindowSettings& settings) override {
    canvas_.emplace(settings, width_, height_);
  }
  // A page's icon is its own (the page has none).
  void set_window_icon(const std::vector<std::uint32_t>&) override {}
  std::pair<int, int> show_window() override { return {canvas_->width(), canvas_->height()}; }

  // The page's files live in its memory and go with it: the pictures go to the Pictures folder
  // of the home emscripten gives it (HOME, /home/web_user), as on a desktop without user dirs.
  PicturesFolder pictures_folder() const override {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
      throw EOSError("Cannot find the pictures folder: there is no home folder");
    }
    return {std::filesystem::path(home) / "Pictures", {}};
  }

  void set_display_loss_handler(DisplayLossHandler*) override {}

  int run_message_loop(std::unique_ptr<MessageLoop> loop) override {
    loop_ = std::move(loop);
    run_in_animation_frames(*loop_);
  }

  EventSource& events() override { return *canvas_; }
  DisplayDevice& display() override { return *canvas_; }
  const ForegroundWindow& foreground() const override { return *canvas_; }
  ErrorBox& error_box() override { return box_; }

 private:
  int width_;
  int height_;
  WebErrorBox box_;
  std::optional<WebCanvas> canvas_;
  std::unique_ptr<MessageLoop> loop_;
};

}  // namespace

// A page keeps no settings between runs.
std::string settings_file_for_help(std::string_view, std::string_view) { return {}; }
// Nothing outside a page asks it to end: its tab is closed.
std::string_view stop_requests_for_help() { return {}; }

// In the browser `mode` makes no difference: the canvas is always there, at the size a headless
// run's surface has (276 x 90 by default: the drawing control's stored size, the client area of
// the original window, where the desktop's window manager adds its own frame to the stored
// outer size). The page scales the canvas itself (its scale= parameter), crisply.
std::unique_ptr<ProgramPlatform> make_program_platform(DisplayMode, HeadlessSurface headless,
                                                       std::string_view) {
  return std::make_unique<WebProgramPlatform>(headless.width, headless.height);
}

}  // namespace zarvel
