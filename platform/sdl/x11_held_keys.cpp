// The keys held at the return of the focus, given back to SDL as presses.
#include "platform/sdl/x11_held_keys.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <array>
#include <cstddef>

namespace zarvel {
namespace {

bool is_window_key(KeySym symbol) {
  return symbol == XK_F11 || symbol == XK_F12 || symbol == XK_Print || symbol == XK_Escape;
}

// Control and Alt make the window's key combinations (Ctrl+=, Alt+Enter ...).
bool is_command_modifier(KeySym symbol) {
  return symbol == XK_Control_L || symbol == XK_Control_R || symbol == XK_Alt_L ||
         symbol == XK_Alt_R || symbol == XK_Meta_L || symbol == XK_Meta_R;
}

}  // namespace

void replay_keys_held_at_focus(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;

  // One bit a key code, as the server has them now.
  std::array<char, 32> down{};
  XQueryKeymap(display, down.data());
  std::array<KeyCode, 256> held{};
  std::size_t held_count = 0;
  for (int code = 8; code < 256; ++code) {
    if ((static_cast<unsigned char>(down[static_cast<std::size_t>(code / 8)]) >> (code % 8) & 1u) ==
        0) {
      continue;
    }
    const KeySym symbol = XkbKeycodeToKeysym(display, static_cast<KeyCode>(code), 0, 0);
    if (is_command_modifier(symbol)) return;
    // SDL takes the held modifiers up again itself.
    if (IsModifierKey(symbol) || is_window_key(symbol)) continue;
    held[held_count++] = static_cast<KeyCode>(code);
  }

  // Put back last first: each goes to the head of the queue, so they are read in code order,
  // before any release that is already waiting.
  while (held_count > 0) {
    XEvent event{};
    event.xkey.type = KeyPress;
    event.xkey.display = display;
    event.xkey.window = info.info.x11.window;
    event.xkey.root = DefaultRootWindow(display);
    event.xkey.time = CurrentTime;
    event.xkey.same_screen = True;
    event.xkey.keycode = held[--held_count];
    XPutBackEvent(display, &event);
  }
}

}  // namespace zarvel
