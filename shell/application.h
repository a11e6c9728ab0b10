// TApplication: the message loop with its one idle handler, the application's activation, and
// the error box every escaping exception ends in. One per program, made before the main window.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/program_name.h"
#include "base/text_output.h"
#include "platform/error_box.h"
#include "platform/window_event.h"

namespace zarvel {

// The idle step's answer: how long the loop may sleep before asking again (0: come straight
// back). The loop still wakes at once for any event.
class IdleHandler {
 public:
  virtual ~IdleHandler() = default;
  virtual std::uint32_t idle() = 0;
};

// Told when the application as a whole is activated or deactivated.
class ActivationListener {
 public:
  virtual ~ActivationListener() = default;
  virtual void application_activated() = 0;
  virtual void application_deactivated() = 0;
};

// Receives the window events that are not the application's own (resize, repaint, loss...).
class WindowEventHandler {
 public:
  virtual ~WindowEventHandler() = default;
  virtual void handle(const WindowEvent& event) = 0;
};

// The error box text: the message, with a full stop added when its last character sorts
// after "." (a letter or digit does, ")" does not).
std::string with_full_stop(std::string_view message);

class TApplication {
 public:
  TApplication(ErrorBox& error_box, TextOutput& error_stream);

  std::string Title;
  // The name each line on the error stream begins with: the program's own, as a terminal user
  // knows it (the box keeps Title as its caption).
  std::string ProgramName = std::string(kProgramName);

  // Active from creation until told otherwise; then follows the activation notices.
  bool active() const { return active_; }
  void activate();
  void deactivate();
  void add_activation_listener(ActivationListener& listener);
  void remove_activation_listener(ActivationListener& listener);

  // The one idle handler slot: the frame timer takes it when it attaches, empties it when it
  // detaches.
  void set_idle_handler(IdleHandler* handler) { idle_handler_ = handler; }
  IdleHandler* idle_handler() const { return idle_handler_; }

  // Runs the message loop until the quit message is taken: turn after turn, and when a turn's
  // idle step has nothing due (or there is no idle handler) the loop sleeps until the next
  // event or until the time the idle step named, instead of spinning.
  void run(EventSource& events, WindowEventHandler& window);

  // One turn of the loop, never waiting: every event already waiting is taken (up to the quit
  // message), then the idle step runs once. Returns how long the loop may sleep before the next
  // turn: 0 to come straight back, nothing to wait for the next event (no idle handler). run()
  // calls it between its waits; a platform whose loop must not block (a browser page) calls
  // it once a display refresh instead.
  std::optional<std::uint32_t> turn(EventSource& events, WindowEventHandler& window);

  // Posts the quit message: the loop ends when it takes it, after the current turn.
  void terminate() { terminated_ = true; }
  bool terminated() const { return terminated_; }

  // The application's default handler: nothing for EAbort; otherwise the message with its
  // full stop in the error box captioned Title, and on the error stream after ProgramName. Returns
  // when the box is closed, and the program goes on.
  void show_exception(const std::exception& error);

 private:
  void dispatch(const WindowEvent& event, WindowEventHandler& window);

  ErrorBox& error_box_;
  TextOutput& error_stream_;
  bool active_ = true;
  bool terminated_ = false;
  IdleHandler* idle_handler_ = nullptr;
  std::vector<ActivationListener*> activation_listeners_;
};

}  // namespace zarvel
