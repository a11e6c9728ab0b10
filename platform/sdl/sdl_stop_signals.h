// SIGINT, SIGTERM and SIGHUP end the run the way closing the window does: the message loop
// takes a quit request and the program shuts down normally (files written, exit code 0), in
// a windowed or a headless run, and also while a modal error box is up.
#pragma once

#include <thread>

namespace zarvel {

class SdlStopSignals {
 public:
  // Who calls: SdlLibrary, once, after SDL_Init (the quit request is an SDL event). Installs
  // the handlers and starts the thread that turns a caught signal into the quit request.
  SdlStopSignals();
  // Puts the signals' previous handling back and ends the thread.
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

 private:
  std::thread watcher_;
};

}  // namespace zarvel
