// No session bus of our own making: see the header.
#include "platform/sdl/sdl_session_bus.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace zarvel {
namespace {

// libdbus 1.14 rejects this address as "Unknown address type" without starting anything; an
// empty value would not do, since libdbus takes that as unset and autolaunches.
constexpr const char* kNoBusAddress = "disabled:";

// The per-user bus that libdbus tries before autolaunching: $XDG_RUNTIME_DIR/bus, a socket of
// ours.
bool user_bus_socket_exists() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || runtime[0] == '\0') return false;
  const std::string path = std::string(runtime) + "/bus";
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode) &&
         status.st_uid == ::getuid();
}

}  // namespace

void keep_session_bus_from_autolaunching() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr && address[0] != '\0') return;
  if (user_bus_socket_exists()) return;
  ::setenv("DBUS_SESSION_BUS_ADDRESS", kNoBusAddress, 1);
}

}  // namespace zarvel
