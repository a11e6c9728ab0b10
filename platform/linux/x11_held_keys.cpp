// The keys held at the return of the focus, given back to SDL as presses.
#include "platform/sdl/x11_held_keys.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace zarvel {
namespace {

// Puts a press of every held key that is not a modifier at the head of Xlib's queue for the
// window (SDL takes up the held modifiers itself); gives how many, at most `most`.
std::size_t put_back_held_keys(SDL_Window* window, std::size_t most) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return 0;
  Display* display = info.info.x11.display;

  // One bit a key code, as the server has them now.
  std::array<char, 32> down{};
  XQueryKeymap(display, down.data());
  std::array<KeyCode, 256> held{};
  std::size_t count = 0;
  for (int code = 8; code < 256 && count < most; ++code) {
    const auto byte = static_cast<unsigned char>(down[static_cast<std::size_t>(code / 8)]);
    if ((byte >> (code % 8) & 1u) == 0) continue;
    if (IsModifierKey(XkbKeycodeToKeysym(display, static_cast<KeyCode>(code), 0, 0))) continue;
    held[count++] = static_cast<KeyCode>(code);
  }

  // Last first: each goes to the head of the queue, so they are read in code order, before
  // any release that is already waiting.
  for (std::size_t index = count; index-- > 0;) {
    XEvent event{};
    event.xkey.type = KeyPress;
    event.xkey.display = display;
    event.xkey.window = info.info.x11.window;
    event.xkey.root = DefaultRootWindow(display);
    event.xkey.time = CurrentTime;
    event.xkey.same_screen = True;
    event.xkey.keycode = held[index];
    XPutBackEvent(display, &event);
  }
  return count;
}

}  // namespace

void HeldKeysAtFocus::focus_gained(SDL_Window* window) {
  handed_over_count_ = 0;
  // The presses SDL makes of them join its queue behind the key presses already there.
  const int queued = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN);
  const std::size_t put_back = put_back_held_keys(window, kMostPresses);
  if (put_back == 0 || queued < 0) return;
  SDL_PumpEvents();
  constexpr int kLookedAt = 64;
  std::array<SDL_Event, kLookedAt> presses;
  const int now =
      SDL_PeepEvents(presses.data(), kLookedAt, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN);
  for (int index = queued; index < now && handed_over_count_ < put_back; ++index) {
    const SDL_KeyboardEvent& key = presses[static_cast<std::size_t>(index)].key;
    handed_over_[handed_over_count_++] = Press{key.keysym.scancode, key.timestamp};
  }
}

bool HeldKeysAtFocus::take_handed_over(const SDL_Event& event) {
  if (event.type != SDL_KEYDOWN || handed_over_count_ == 0) return false;
  const auto end = handed_over_.begin() + static_cast<std::ptrdiff_t>(handed_over_count_);
  const auto found = std::find_if(handed_over_.begin(), end, [&event](const Press& press) {
    return press.scancode == event.key.keysym.scancode && press.timestamp == event.key.timestamp;
  });
  if (found == end) return false;
  std::copy(found + 1, end, found);
  --handed_over_count_;
  return true;
}

}  // namespace zarvel
