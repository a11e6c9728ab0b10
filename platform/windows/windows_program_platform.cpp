// The Windows platform: SDL's desktop platform (SDL2's window, or for --headless an off-screen
// display) as on the Linux desktop, with Windows' carried font, known folders and console (its
// stop requests: windows_stop_requests.cpp).
#include "platform/program_platform.h"

#include <shlobj.h>
#include <windows.h>

#include <memory>
#include <string>

#include "platform/sdl/sdl_desktop_program_platform.h"
#include "platform/sdl/sdl_window.h"
#include "platform/windows/carried_font_finder.h"
#include "platform/windows/known_pictures_folder.h"
#include "platform/windows/windows_standard_streams.h"

namespace zarvel {
namespace {

// Before main: binary streams, and the starter's console for --help and the one-line errors.
const StandardStreams g_standard_streams;

std::unique_ptr<SdlSession> start_sdl(std::string_view desktop_name) {
  return std::make_unique<SdlLibrary>(desktop_name);
}

// The user's roaming application data folder (%APPDATA%), where Windows programs keep their
// settings: %APPDATA%\zarvel; nothing when Windows gives none.
std::optional<std::filesystem::path> settings_folder(std::string_view desktop_name) {
  PWSTR path = nullptr;
  if (FAILED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &path)) || path == nullptr) {
    CoTaskMemFree(path);
    return std::nullopt;
  }
  std::filesystem::path folder(path);
  CoTaskMemFree(path);
  return folder / desktop_name;
}

// The user's known Pictures folder, wherever the user has moved it.
PicturesFolder pictures_folder() { return {known_pictures_folder(), {}}; }

}  // namespace

std::string settings_file_for_help(std::string_view desktop_name, std::string_view file) {
  return "%APPDATA%\\" + std::string(desktop_name) + "\\" + std::string(file);
}

std::string_view stop_requests_for_help() {
  return "Ctrl-C, Ctrl-Break or the console's close";
}

std::unique_ptr<ProgramPlatform> make_program_platform(DisplayMode mode, HeadlessSurface headless,
                                                       std::string_view desktop_name) {
  return make_sdl_desktop_platform({.start_sdl = start_sdl,
                                    .make_font_finder = make_carried_font_finder,
                                    .settings_folder = settings_folder,
                                    .pictures_folder = pictures_folder},
                                   mode, headless, desktop_name);
}

}  // namespace zarvel
