// The X server's own screensaver let go again after SDL held it off.
// A hook of the shared window, defined by each desktop target: platform/linux through Xlib;
// platform/windows as nothing to do (SDL's own undo is complete there).
#pragma once

struct SDL_Window;

namespace zarvel {

// Who calls: the SDL window, right after SDL_EnableScreenSaver. On X11 without a session bus
// that answers screensaver requests, SDL 2.26 holds the screensaver off through the X server's
// screensaver extension (XScreenSaverSuspend) but never lets it go again: its undo asks the
// session bus only, finds nothing to undo there and stops. This undoes the extension's hold
// for the window's connection; where SDL held nothing (a session bus took the request) the
// server has no hold of ours to end and nothing changes. Does nothing off X11.
void release_x11_screen_saver(SDL_Window* window);

}  // namespace zarvel
