// SIGINT, SIGTERM and SIGHUP end the run the way closing the window does: the message loop
// takes a quit request and the program shuts down normally (files written, exit code 0), in
// a windowed or a headless run, and also while a modal error box is up.
//
// Whatever the main thread waits on, a stop request ends the process within a second: when
// the normal shut-down has not finished by then, a watchdog ends the process itself, after the
// registered stop cleanups (base/stop_cleanups.h) have taken unfinished files away; the exit
// code is still 0 unless one of them had to be taken away (then 1, a file not written). The
// same watchdog bounds the waits that the program cannot end on its own (BoundedWait).
//
// Declared here for the shared window; defined by each desktop target: platform/linux with
// POSIX signals, platform/windows with the console's Ctrl-C, Ctrl-Break and close, which end
// the run the same way.
#pragma once

#include <chrono>
#include <string>
#include <thread>

namespace zarvel {

class SdlStopSignals {
 public:
  // Who calls: SdlLibrary, once, after SDL_Init (the quit request is an SDL event). Installs
  // the handlers and starts the watchdog and the thread that turns a caught signal into the
  // quit request.
  SdlStopSignals();
  // Puts the signals' previous handling back and ends the threads.
  ~SdlStopSignals();
  SdlStopSignals(const SdlStopSignals&) = delete;
  SdlStopSignals& operator=(const SdlStopSignals&) = delete;

  // Whether one of the signals has come.
  static bool stop_requested();

  // Held by the error box while it is up on this thread: a stop signal then ends the box's
  // own process (SDL shows the box from a child process and waits for it), so that the box
  // returns at once and the loop takes the quit request.
  class ErrorBoxShowing {
   public:
    ErrorBoxShowing();
    ~ErrorBoxShowing();
    ErrorBoxShowing(const ErrorBoxShowing&) = delete;
    ErrorBoxShowing& operator=(const ErrorBoxShowing&) = delete;
  };

  // Held around a call that may never return and cannot be interrupted (the display's first
  // answer, which a server that accepts the connection and never answers withholds for ever):
  // when it is still held after `limit`, the watchdog ends the process with "zarvel: FAILURE."
  // on standard error and exit code 1, after the stop cleanups. One at a time, on the main
  // thread, while SdlStopSignals exists (without it the wait is unbounded).
  class BoundedWait {
   public:
    BoundedWait(std::chrono::milliseconds limit, std::string failure);
    ~BoundedWait();
    BoundedWait(const BoundedWait&) = delete;
    BoundedWait& operator=(const BoundedWait&) = delete;

   private:
    bool on_ = false;
  };

 private:
  std::thread quit_sender_;
  std::thread watchdog_;
};

}  // namespace zarvel
