// The video drivers SDL tries, in SDL's own order, less one that cannot connect.
#include "platform/linux/sdl_video_drivers.h"

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace zarvel {
namespace {

bool is_absolute_path(const char* value) { return value != nullptr && value[0] == '/'; }

// libwayland's own test before it connects: a socket handed over, a display given as a path, or
// a runtime folder given as a path.
bool wayland_can_connect() {
  const char* socket = std::getenv("WAYLAND_SOCKET");
  return (socket != nullptr && socket[0] != '\0') ||
         is_absolute_path(std::getenv("WAYLAND_DISPLAY")) ||
         is_absolute_path(std::getenv("XDG_RUNTIME_DIR"));
}

}  // namespace

bool choose_video_drivers() {
  const char* named = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (named != nullptr && named[0] != '\0') return true;
  if (wayland_can_connect()) return false;
  std::string others;
  for (int index = 0; index < SDL_GetNumVideoDrivers(); ++index) {
    const char* driver = SDL_GetVideoDriver(index);
    if (driver == nullptr || std::string_view(driver) == "wayland") continue;
    if (!others.empty()) others += ',';
    others += driver;
  }
  // SDL reads the hint as a list, trying each driver in turn.
  if (!others.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, others.c_str());
  return false;
}

}  // namespace zarvel
