// What SDL's window asks of an X11 desktop, on Windows, where none of it is needed:
// - held keys at the focus's return: Windows repeats a held key to the window that has the
//   focus, and SDL takes the repeat for the key's press, so nothing is handed over;
// - 8-bit visuals and colour maps: Windows' screens have none the program must choose;
// - the X server's screensaver hold: SDL's own undo on Windows is complete;
// - the display's loss: there is no server connection to lose;
// - the session bus: SDL on Windows has none.
#include <SDL.h>

#include "platform/sdl/sdl_session_bus.h"
#include "platform/sdl/x11_display_loss.h"
#include "platform/sdl/x11_held_keys.h"
#include "platform/sdl/x11_indexed_window.h"
#include "platform/sdl/x11_screen_saver.h"

namespace zarvel {

void HeldKeysAtFocus::focus_gained(SDL_Window*) {}
bool HeldKeysAtFocus::take_handed_over(const SDL_Event&) { return false; }

unsigned long x11_indexed_visual(SDL_Window*) { return 0; }
X11WindowColormap::X11WindowColormap(SDL_Window*) {}
X11WindowColormap::~X11WindowColormap() = default;
void X11WindowColormap::store(const Palette&) {}

void release_x11_screen_saver(SDL_Window*) {}

void watch_for_x11_display_loss() {}
void set_x11_display_loss_handler(DisplayLossHandler*) {}

void keep_session_bus_from_autolaunching() {}

}  // namespace zarvel
