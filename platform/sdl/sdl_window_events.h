// SDL's window events in the program's terms, for the desktop's window and the browser's canvas.
// SDL's event type appears here only as a forward declaration.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/window_event.h"

union SDL_Event;

namespace zarvel {

// The program's event for one of SDL's, or nothing for the events the program does not take.
std::optional<WindowEvent> window_event_from(const SDL_Event& event);

// What the window does by itself: the keys of its size, its fullscreen and its end. None of
// them is in the toy's key table, so the toy's input and trace are the same with or without
// them (the keyboard device reads the keys' state, which they leave alone).
enum class WindowCommand : std::uint8_t {
  ToggleFullscreen,  // F11, Alt+Enter
  LeaveFullscreen,   // Esc; the window takes it only while it is fullscreen
  ScaleUp,           // Ctrl+= (or Ctrl++ on the keypad)
  ScaleDown,         // Ctrl+- (or on the keypad)
  ResetScale,        // Ctrl+0 (or on the keypad): back to scale 1
  Quit,              // Ctrl+Q: as the close button
};

// The window's command for a key press (not its repeats), or nothing.
std::optional<WindowCommand> window_command_from(const SDL_Event& event);

// A key's press as the window last took it: the key, and SDL's timestamp of the press.
struct WindowKeyPress {
  std::int32_t key;
  std::uint32_t milliseconds;
};

// The soonest a keyboard's own repeat follows a press: no keyboard repeats sooner than its
// repeat delay, which desktops let users set no lower than about 100 ms.
inline constexpr std::uint32_t kSoonestKeyRepeatMilliseconds = 50;

// `event` as it was pressed: a key down that SDL marked as a repeat is a new press when it
// comes sooner after the window's last press of that key than any keyboard repeats. On X11,
// SDL takes a release and the next press of the same key that reach it together (time stamps
// within 2 ms: input queued while the program or the X server was busy, or bunched by a
// remote desktop) for an auto-repeat, drops the release and marks the press a repeat; F11
// twice would otherwise toggle fullscreen only once.
SDL_Event as_pressed(const SDL_Event& event, std::optional<WindowKeyPress> last);

}  // namespace zarvel
