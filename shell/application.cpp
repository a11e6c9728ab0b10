// The message loop, activation and the default exception handler.
#include "shell/application.h"

#include <algorithm>

#include "base/errors.h"
#include "base/text_output.h"

namespace zarvel {

// Drives the program from its events. run() alternates turn(), which empties the event queue and
// then asks the idle handler once, with a wait no longer than that handler allowed. Both pass
// events to dispatch(), which keeps quit and focus changes for the application and hands the rest
// to the window. A std::exception from a handler ends in show_exception() and the loop goes on.
std::string with_full_stop(std::string_view message) {
  std::string text(message);
  // The cast makes bytes above 127 compare as large values where char is signed, so a message
  // ending in a non-ASCII letter gets its stop too.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
  return text;
}

TApplication::TApplication(ErrorBox& error_box, TextOutput& error_stream)
    : error_box_(error_box), error_stream_(error_stream) {}

void TApplication::activate() {
  if (active_) return;
  active_ = true;
  // Copy: a listener may remove itself while being told.
  const std::vector<ActivationListener*> listeners = activation_listeners_;
  for (ActivationListener* listener : listeners) listener->application_activated();
}

void TApplication::deactivate() {
  if (!active_) return;
  active_ = false;
  const std::vector<ActivationListener*> listeners = activation_listeners_;
  for (ActivationListener* listener : listeners) listener->application_deactivated();
}

void TApplication::add_activation_listener(ActivationListener& listener) {
  activation_listeners_.push_back(&listener);
}

void TApplication::remove_activation_listener(ActivationListener& listener) {
  // Erases every entry for this listener, so one added twice is gone after a single call.
  std::erase(activation_listeners_, &listener);
}

void TApplication::run(EventSource& events, WindowEventHandler& window) {
  while (!terminated_) {
    const std::optional<std::uint32_t> sleep_ms = turn(events, window);
    // An empty sleep_ms does not equal 0, so it goes on to wait() without a time limit.
    if (terminated_ || sleep_ms == 0) continue;
    try {
      if (std::optional<WindowEvent> event = events.wait(sleep_ms)) dispatch(*event, window);
    } catch (const std::exception& error) {
      show_exception(error);
    }
  }
}

std::optional<std::uint32_t> TApplication::turn(EventSource& events, WindowEventHandler& window) {
  while (!terminated_) {
    try {
      const std::optional<WindowEvent> event = events.poll();
      if (!event) break;
      dispatch(*event, window);
    } catch (const std::exception& error) {
      // The loop then polls again, so events queued behind the failing one are still handled.
      show_exception(error);
    }
  }
  if (terminated_) return 0;
  if (idle_handler_ == nullptr) return std::nullopt;
  try {
    return idle_handler_->idle();
  } catch (const std::exception& error) {
    show_exception(error);
    return 0;  // the next turn asks again
  }
}

void TApplication::dispatch(const WindowEvent& event, WindowEventHandler& window) {
  switch (event.kind) {
    case WindowEventKind::Quit:
      terminate();
      break;
    case WindowEventKind::FocusGained:
      activate();
      break;
    case WindowEventKind::FocusLost:
      deactivate();
      break;
    default:
      window.handle(event);
      break;
  }
}

void TApplication::show_exception(const std::exception& error) {
  if (dynamic_cast<const EAbort*>(&error) != nullptr) return;
  const std::string text = with_full_stop(error.what());
  error_stream_ << ProgramName << ": " << text << '\n';
  error_box_.show(Title, text);
}

}  // namespace zarvel
