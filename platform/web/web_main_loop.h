// The message loop of a browser page. A page must hand control back to the browser after each
// piece of work (SDL_Delay and SDL_WaitEvent only spin there), so the loop runs one turn an
// animation frame: the display's refresh paces the frame steps as the vertical-blank wait does
// on the desktop, and between frames the page is idle.
#pragma once

#include "platform/message_loop.h"

namespace zarvel {

// Who calls: the browser's platform, once, from main() (through run_program). Leaves main()
// without returning, by a JavaScript exception that runs the clean-ups of the C++ frames it
// passes (so `loop` and what it uses must not live in them), then runs loop.turn() in every
// animation frame; once the loop has ended, loop.finish() and the end of the program with its
// exit code.
[[noreturn]] void run_in_animation_frames(MessageLoop& loop);

}  // namespace zarvel
