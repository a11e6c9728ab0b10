// The real platform: SDL2's window, events, keyboard, joystick, sound output and text, or, for
// --headless, an off-screen display with SDL's sound output and joystick and no keyboard.
#pragma once

#include <memory>
#include <string_view>

#include "platform/program_platform.h"

namespace zarvel {

enum class DisplayMode : std::uint8_t { Window, Headless };

// The off-screen surface of a headless run: its size. (The scale its frames are saved at is
// the window settings', as in a window.)
struct HeadlessSurface {
  int width;
  int height;
};

// Raises EOSError when SDL itself cannot start. `desktop_name` names the window's class (the
// desktop entry's StartupWMClass); it is given here, before any thread starts, because SDL
// reads it from the environment.
std::unique_ptr<ProgramPlatform> make_sdl_program_platform(DisplayMode mode,
                                                           HeadlessSurface headless,
                                                           std::string_view desktop_name);

}  // namespace zarvel
