// Xlib's fatal I/O error, turned into the end of our run.
//
// When a connection to the X server breaks, Xlib calls the I/O error handler, then the exit
// handler, whose default ends the process at once (exit code 1, Xlib's own message) without
// our shut-down. There are three ways out of that, and only one is sound:
// - unwinding out of the handler (longjmp, or a C++ exception) leaves through Xlib's, xcb's
//   and SDL's C frames with their state half-changed, and the destructors that run afterwards
//   make more X calls on the dead connection;
// - returning (with an exit handler that returns too) lets SDL go on calling Xlib on a
//   connection that fails every request in ways SDL does not check: loops and assertions;
// - ending the process from inside the handler, after keeping what can be kept without X.
// This does the last: the handler runs on the thread that made the failing X call, as an
// ordinary function (not in a signal), so it may write files; it calls the program's handler,
// which saves the screenshot from the last back surface (ordinary memory) and closes the
// trace, and then ends the process with _exit(1), touching neither SDL nor X again.
#include "platform/sdl/x11_display_loss.h"

#include <X11/Xlib.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <iostream>
#include <string>

#include "base/program_name.h"

namespace zarvel {
namespace {

// Xlib's handler is a plain function: it reaches the program through these, set on the main
// thread before the window exists and read only in the handler.
std::atomic<DisplayLossHandler*> g_handler{nullptr};
pid_t g_program = 0;  // the process (and its main thread) that installed the handler

[[noreturn]] void wait_for_the_end() {
  while (true) ::pause();
}

int on_fatal_io_error(Display* display) {
  // A child forked from the program (SDL's error box) lost its own connection: it ends
  // quietly, and the program notices the loss on its own connection.
  if (::getpid() != g_program) ::_exit(1);
  // Another thread of ours (SDL's wake-up of the message loop uses a connection of its own):
  // the main thread meets the same loss on its next X call, and ends the run from there.
  if (static_cast<pid_t>(::syscall(SYS_gettid)) != g_program) wait_for_the_end();
  static std::atomic<bool> ending{false};
  if (ending.exchange(true)) ::_exit(1);

  const char* name = display != nullptr ? XDisplayString(display) : nullptr;
  const std::string reason = std::string("Lost the connection to the display ") +
                             (name != nullptr && name[0] != '\0' ? name : "(unnamed)");
  if (DisplayLossHandler* handler = g_handler.load()) {
    handler->display_lost(reason);
  } else {
    std::cerr << kProgramName << ": " << reason << ".\n";
  }
  std::cerr.flush();
  ::_exit(1);
}

}  // namespace

void watch_for_x11_display_loss() {
  g_program = ::getpid();
  XSetIOErrorHandler(on_fatal_io_error);
}

void set_x11_display_loss_handler(DisplayLossHandler* handler) { g_handler.store(handler); }

}  // namespace zarvel
