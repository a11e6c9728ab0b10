// The real platform: SDL2's window, events, keyboard, joystick, sound output and text, or, for
// --headless, an off-screen display with SDL's sound output and joystick and no keyboard.
#pragma once

#include <memory>

#include "platform/program_platform.h"

namespace zarvel {

enum class DisplayMode : std::uint8_t { Window, Headless };

// Raises EOSError when SDL itself cannot start.
std::unique_ptr<ProgramPlatform> make_sdl_program_platform(DisplayMode mode, int headless_width,
                                                           int headless_height);

}  // namespace zarvel
