// The end of the run when the X server goes away (it ended, crashed, or the connection to a
// remote display broke).
// A hook of the shared window, defined by each desktop target: platform/linux through Xlib;
// platform/windows as nothing to do (no server connection to lose).
#pragma once

#include "platform/display_loss.h"

namespace zarvel {

// Who calls: the SDL window, once SDL's X11 video driver is up. Takes over Xlib's fatal I/O
// error handling for the whole process (every connection, the error box's too).
void watch_for_x11_display_loss();

// Who calls: the platform, with the program's handler once the run has files to keep, and
// with null when it no longer has. Null gives one line on standard error and exit code 1.
void set_x11_display_loss_handler(DisplayLossHandler* handler);

}  // namespace zarvel
