// Keys already held when the window takes the keyboard focus, on X11.
#pragma once

struct SDL_Window;

namespace zarvel {

// Who calls: the SDL window, as it takes SDL's FOCUS_GAINED event. SDL forgets every key when
// the focus goes and, when it comes back, takes up again only the modifiers that are held: any
// other key still held would reach SDL's keyboard state only with the server's next repeat of
// it, which may come after the focus has gone again (or never, where repeat is off). This asks
// the X server which keys are down now and hands each one to SDL's own event queue as a press,
// ahead of anything waiting there, so the next look at the keyboard sees the key held as it is.
// The window's own keys (F11, F12, PrintScreen, Escape) and every key while Control or Alt is
// held are left out: a key held across the return must not carry out its command again. Does
// nothing on any other video driver.
void replay_keys_held_at_focus(SDL_Window* window);

}  // namespace zarvel
