// What the program runs on, made before the main window: the target's window and devices for a
// normal run, an off-screen display for --headless, scripted fakes in tests. The start-up asks
// it for the window once the main window's stored settings are known. Each target folder
// (platform/linux, platform/windows, platform/web) defines make_program_platform once; platform/README.md says
// what a new one implements.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/audio_output.h"
#include "platform/clock.h"
#include "platform/display_device.h"
#include "platform/display_loss.h"
#include "platform/error_box.h"
#include "platform/foreground.h"
#include "platform/joystick_device.h"
#include "platform/keyboard_device.h"
#include "platform/message_loop.h"
#include "platform/pictures_folder.h"
#include "platform/text_renderer.h"
#include "platform/window_event.h"
#include "platform/window_settings.h"

namespace zarvel {

class ProgramPlatform {
 public:
  virtual ~ProgramPlatform() = default;

  // Makes the main window (hidden). Raises when there is no display to make it on; that ends
  // the start-up.
  virtual void open_window(const WindowSettings& settings) = 0;
  // The window's icon: 32 x 32 pixels, 0xAARRGGBB, top row first.
  virtual void set_window_icon(const std::vector<std::uint32_t>& argb) = 0;
  // Shows it and gives the client area's size (the drawing control's size from then on).
  virtual std::pair<int, int> show_window() = 0;

  // Told when the display goes away for good (null: only a line on standard error); the
  // process then ends with exit code 1. The handler must outlive the window, or be taken back.
  virtual void set_display_loss_handler(DisplayLossHandler* handler) = 0;

  // Drives the message loop to its end and returns finish()'s exit code: here, by blocking in
  // run(). A platform that must give control back between turns (the browser) overrides it:
  // it keeps the loop, runs its turns from its own callbacks, and ends the process itself with
  // finish()'s code, never returning.
  virtual int run_message_loop(std::unique_ptr<MessageLoop> loop) {
    loop->run();
    return loop->finish();
  }

  // The scale and fullscreen the main window has now, as its keys left them; nothing without a
  // window (a headless run). Valid once the window is shown.
  virtual std::optional<WindowChoice> window_choice() const { return std::nullopt; }
  // The folder this program keeps a user's settings in between runs ($XDG_CONFIG_HOME/zarvel on
  // the Linux desktop, %APPDATA%\zarvel on Windows); nothing where it keeps none: a headless run, a browser page, a fake unless a
  // test names one.
  virtual std::optional<std::filesystem::path> settings_folder() const { return std::nullopt; }
  // The user's pictures folder, where the picture keys save, found anew each time (XDG's user
  // dirs on the desktop). Raises EOSError when there is none. Called on the picture saver's
  // thread: it touches nothing of the window's.
  virtual PicturesFolder pictures_folder() const = 0;

  // Valid once the window is open.
  virtual EventSource& events() = 0;
  virtual DisplayDevice& display() = 0;
  virtual const ForegroundWindow& foreground() const = 0;

  // Valid from construction.
  virtual ErrorBox& error_box() = 0;
  virtual TextRenderer& text_renderer() = 0;
  virtual const MillisecondClock& clock() const = 0;
  virtual AudioOutput& audio_output() = 0;
  // Null when the platform has none.
  virtual KeyboardDevice* keyboard() = 0;
  virtual JoystickDevice* joystick() = 0;
};

enum class DisplayMode : std::uint8_t { Window, Headless };

// The off-screen surface of a headless run: its size. (The scale its frames are saved at is
// the window settings', as in a window.)
struct HeadlessSurface {
  int width;
  int height;
};

// The target's platform. Raises EOSError when the target's libraries cannot start.
// `desktop_name` names the window's class (the desktop entry's StartupWMClass); it is given
// here, before any thread starts, because a target may read it from the environment. A target
// without a headless mode (the browser) may show its window for either mode.
std::unique_ptr<ProgramPlatform> make_program_platform(DisplayMode mode, HeadlessSurface headless,
                                                       std::string_view desktop_name);

// Where a window run of the program `desktop_name` keeps the file `file` of its settings folder
// (settings_folder()), as --help names it to a user before any platform is made: in the
// system's own terms (the variable a user can look up, and where it falls back to where it
// does). Empty where the target keeps no settings.
std::string settings_file_for_help(std::string_view desktop_name, std::string_view file);

// What asks a run to end from outside, as --help names it in the system's own terms (the
// signals, the console's keys); empty where nothing does.
std::string_view stop_requests_for_help();

}  // namespace zarvel
