// What the program does when the connection to its display is gone for good (the X server
// ended, say): the window system cannot be used again, so the run ends right there.
#pragma once

#include <string_view>

namespace zarvel {

// Who calls: the window layer, at most once, on the program's main thread, from inside the
// window system's own error path. Nothing of the window, its events or its surface may be
// used from here on: the handler keeps what the run has made (its files) and says why the run
// ended. When it returns, the process ends at once with exit code 1, without destructors.
class DisplayLossHandler {
 public:
  virtual ~DisplayLossHandler() = default;
  virtual void display_lost(std::string_view reason) noexcept = 0;
};

}  // namespace zarvel
