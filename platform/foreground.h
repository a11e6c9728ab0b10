// Who asks: the input devices (they report nothing while the main window is not in front).
// The application answers from the window's focus; the headless run is always in front.
#pragma once

namespace zarvel {

class ForegroundWindow {
 public:
  virtual ~ForegroundWindow() = default;
  virtual bool main_window_in_front() const = 0;
};

}  // namespace zarvel
