// The real platform on Windows: SDL2's window, events, keyboard, joystick, sound output and
// text as on Linux, with Windows' own stop requests, carried font, known folders and console.
#pragma once

#include <memory>
#include <string_view>

#include "platform/program_platform.h"
#include "platform/sdl/sdl_program_platform.h"

namespace zarvel {

// The one factory of this target: a window, or for --headless an off-screen display.
std::unique_ptr<ProgramPlatform> make_program_platform(DisplayMode mode, HeadlessSurface headless,
                                                       std::string_view desktop_name);

}  // namespace zarvel
