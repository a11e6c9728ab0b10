// What the event loop takes from the window system, in the program's own terms. The SDL layer
// translates its events into these; the fake event source scripts them for tests.
#pragma once

#include <cstdint>
#include <optional>

namespace zarvel {

enum class WindowEventKind : std::uint8_t {
  Quit,         // the user closed the window (close button, window menu, keyboard)
  FocusGained,  // the main window became the one the user works in
  FocusLost,    // another window took the focus
  Resized,      // the client area has a new size: width, height
  Exposed,      // the system asks for a repaint
  Minimized,
  Restored,
  Moved,
  RenderTargetsReset,  // the screen surface's memory was lost
  RenderDeviceReset,   // the whole display device was lost
  PictureRequested,    // the user pressed PrintScreen or F12: save a picture of the window
};

struct WindowEvent {
  WindowEventKind kind = WindowEventKind::Quit;
  int width = 0;
  int height = 0;
};

// Who calls: the application's message loop, and nothing else.
class EventSource {
 public:
  virtual ~EventSource() = default;
  // The next waiting event, if any, without blocking.
  virtual std::optional<WindowEvent> poll() = 0;
  // Blocks until an event arrives or `timeout_ms` has passed (forever when nullopt).
  virtual std::optional<WindowEvent> wait(std::optional<std::uint32_t> timeout_ms) = 0;
};

}  // namespace zarvel
