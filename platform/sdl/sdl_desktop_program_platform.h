// The program platform of a desktop target on SDL's window (the Linux desktop's, Windows'):
// SDL's window, events, keyboard, joystick, sound output and text, or, for --headless, an
// off-screen display with SDL's sound output and joystick and no keyboard. What the target
// does its own way comes in its hooks; the window's own desktop hooks are sdl/'s seam headers.
// No SDL type appears here.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/pictures_folder.h"
#include "platform/program_platform.h"
#include "platform/sdl/font_finder.h"
#include "platform/sdl/sdl_session.h"

namespace zarvel {

struct SdlDesktopHooks {
  // Starts SDL for the run (SdlLibrary, given `desktop_name`) with whatever the target keeps on
  // around it. Called first, before any thread of the program starts; ended last.
  std::unique_ptr<SdlSession> (*start_sdl)(std::string_view desktop_name);
  // The caption's font finder, made once SDL has started.
  std::unique_ptr<FontFinder> (*make_font_finder)();
  // The folder a window run keeps the settings of the program `desktop_name` in; nothing when
  // the system gives none. (A headless run, a tool's, keeps none and does not ask.)
  std::optional<std::filesystem::path> (*settings_folder)(std::string_view desktop_name);
  // ProgramPlatform::pictures_folder: called on the picture saver's thread.
  PicturesFolder (*pictures_folder)();
};

// What the target's make_program_platform returns: the arguments are its own.
std::unique_ptr<ProgramPlatform> make_sdl_desktop_platform(const SdlDesktopHooks& hooks,
                                                           DisplayMode mode,
                                                           HeadlessSurface headless,
                                                           std::string_view desktop_name);

}  // namespace zarvel
