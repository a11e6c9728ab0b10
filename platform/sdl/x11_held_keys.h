// Keys already held when the window takes the keyboard focus back, on X11.
// A hook of the shared window, defined by each desktop target: platform/linux through Xlib;
// platform/windows as nothing to do (Windows repeats a held key to the focused window).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

struct SDL_Window;
union SDL_Event;

namespace zarvel {

// SDL forgets every key when the focus goes and, when it comes back, takes up again only the
// modifiers that are held: any other key still held would reach SDL's keyboard state only with
// the server's next repeat of it, which may come after the focus has gone again (or never, where
// repeat is off), and which SDL then takes for a new press. At the focus's return this asks the
// X server which keys are down and hands each one to SDL as a press, ahead of anything waiting,
// so the next look at the keyboard sees the keys as they are and the server's later repeats
// are repeats. Those presses are SDL's alone: they carry out none of the window's own keys
// (F11 or Ctrl+= held across the return acted on their first press already). Does nothing on
// any other video driver.
class HeldKeysAtFocus {
 public:
  // Who calls: the SDL window, as it takes SDL's FOCUS_GAINED event.
  void focus_gained(SDL_Window* window);

  // Who calls: the SDL window, for every event it takes. True for a key press handed over at
  // the focus's return, which the window then passes over (the keyboard state has it already).
  bool take_handed_over(const SDL_Event& event);

 private:
  struct Press {
    std::int32_t scancode;
    std::uint32_t timestamp;
  };
  static constexpr std::size_t kMostPresses = 32;
  std::array<Press, kMostPresses> handed_over_{};
  std::size_t handed_over_count_ = 0;
};

}  // namespace zarvel
