// The main window's place on the desktop for tests: in front until the test sends it behind.
#pragma once

#include "platform/foreground.h"

namespace zarvel {

class FakeForeground : public ForegroundWindow {
 public:
  void bring_to_front() { in_front_ = true; }
  void send_behind() { in_front_ = false; }

  bool main_window_in_front() const override { return in_front_; }

 private:
  bool in_front_ = true;
};

}  // namespace zarvel
