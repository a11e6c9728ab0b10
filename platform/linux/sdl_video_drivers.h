// Which of SDL's video drivers are tried when the user names none.
#pragma once

namespace zarvel {

// Who calls: the SDL window, before it starts SDL's video. Unless the user has named a driver
// (SDL_VIDEODRIVER), leaves the Wayland driver out where it cannot reach a compositor anyway: no
// WAYLAND_SOCKET, no WAYLAND_DISPLAY given as a path, and no XDG_RUNTIME_DIR to find its socket
// in. Trying it there only makes libwayland print a complaint of its own on standard error,
// before the program's one line about the missing display. Gives whether the user named a
// driver.
bool choose_video_drivers();

}  // namespace zarvel
