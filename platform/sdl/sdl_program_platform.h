// The real platform: SDL2's window, events, keyboard, joystick, sound output and text, or, for
// --headless, an off-screen display with SDL's sound output and joystick and no keyboard.
#pragma once

#include <memory>

#include "platform/program_platform.h"

namespace zarvel {

enum class DisplayMode : std::uint8_t { Window, Headless };

// The off-screen surface of a headless run: its size, and the scale its frames are saved at.
struct HeadlessSurface {
  int width = 276;
  int height = 90;
  int scale = 1;
};

// Raises EOSError when SDL itself cannot start.
std::unique_ptr<ProgramPlatform> make_sdl_program_platform(DisplayMode mode,
                                                           HeadlessSurface headless);

}  // namespace zarvel
