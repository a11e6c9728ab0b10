// The program's run from start-up to exit code: the title, the main window made from its stored
// definition, the first showing, the message loop, and the shut-down.
#pragma once

#include <string>
#include <string_view>

#include "app/command_line.h"
#include "base/program_name.h"
#include "base/text_output.h"
#include "platform/program_platform.h"

namespace zarvel {

// The application's title: the caption of every error box.
inline constexpr std::string_view kApplicationTitle = "zarvel!";
inline constexpr std::string_view kStartUpErrorCaption = "Application Error";
// The name of the installed desktop entry (zarvel.desktop), its icons and its AppStream
// metadata; the window's class is given this name, which the entry's StartupWMClass holds.
inline constexpr std::string_view kDesktopName = "zarvel";

// The line on standard error for a start-up that failed: the message in plain words, with its
// full stop (the box captioned kStartUpErrorCaption names the exception's class as well).
std::string start_up_error_line(std::string_view message);

// Runs the toy on `platform` with the main window defined by `definition_text`. Returns 0
// after a normal close (or the last of --frames), 1 when an error escapes the start-up or the
// run's files cannot be written. Every error text also goes to `errors`; the path of each
// picture saved with PrintScreen or F12 goes to `output`. When the display is lost mid-run,
// the run's files are saved as at a normal end and the platform ends the process with exit
// code 1 (it does not return here).
int run_program(const CommandLine& options, ProgramPlatform& platform,
                std::string_view definition_text, TextOutput& errors,
                TextOutput& output = standard_output());

}  // namespace zarvel
