// The Linux desktop's platform: SDL's desktop platform (SDL2's window on X11 or Wayland, or
// for --headless an off-screen display) with ALSA kept quiet around SDL, fontconfig's font,
// the XDG folders and the X server's loss (x11_display_loss.cpp).
#include "platform/program_platform.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/linux/alsa_messages.h"
#include "platform/linux/fontconfig_font_finder.h"
#include "platform/linux/user_config_folder.h"
#include "platform/linux/xdg_pictures_folder.h"
#include "platform/sdl/sdl_desktop_program_platform.h"
#include "platform/sdl/sdl_window.h"

namespace zarvel {
namespace {

// Before SDL starts and after it has ended: no sound library's complaints on the terminal.
// Nothing before the library starts a thread (the text renderer's font finder does).
class LinuxSdlSession final : public SdlSession {
 public:
  explicit LinuxSdlSession(std::string_view desktop_name) : library_(desktop_name) {}

 private:
  AlsaMessagesSilenced alsa_messages_;
  SdlLibrary library_;
};

std::unique_ptr<SdlSession> start_sdl(std::string_view desktop_name) {
  return std::make_unique<LinuxSdlSession>(desktop_name);
}

std::optional<std::filesystem::path> settings_folder(std::string_view desktop_name) {
  return user_config_folder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"), desktop_name);
}

PicturesFolder pictures_folder() { return xdg_pictures_folder(process_environment); }

}  // namespace

std::string settings_file_for_help(std::string_view desktop_name, std::string_view file) {
  const std::string inside = std::string(desktop_name) + "/" + std::string(file);
  return "$XDG_CONFIG_HOME/" + inside + " (~/.config/" + inside + ")";
}

std::string_view stop_requests_for_help() { return "SIGINT, SIGTERM or SIGHUP"; }

std::unique_ptr<ProgramPlatform> make_program_platform(DisplayMode mode, HeadlessSurface headless,
                                                       std::string_view desktop_name) {
  return make_sdl_desktop_platform({.start_sdl = start_sdl,
                                    .make_font_finder = make_fontconfig_font_finder,
                                    .settings_folder = settings_folder,
                                    .pictures_folder = pictures_folder},
                                   mode, headless, desktop_name);
}

}  // namespace zarvel
