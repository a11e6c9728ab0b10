// Keeps SDL's use of the D-Bus session bus from starting a bus of its own.
// A hook of the shared window, defined by each desktop target: platform/linux for real;
// platform/windows as nothing to do (SDL has no session bus there).
#pragma once

namespace zarvel {

// Who calls: SdlLibrary, before SDL_Init. SDL_Init always connects to the session bus; where
// no session bus runs and none is named, libdbus "autolaunches" one (dbus-launch, then a
// dbus-daemon that outlives the program). When DBUS_SESSION_BUS_ADDRESS is unset and no
// per-user bus socket exists, this names an address of no known transport for this process,
// so the connection fails at once and SDL goes on without the bus, as it does where libdbus
// is missing. A named or per-user bus is left as it is.
void keep_session_bus_from_autolaunching();

}  // namespace zarvel
