// SDL's window events in the program's terms.
#include "platform/sdl/sdl_window_events.h"

#include <SDL.h>

namespace zarvel {

// Pure translations of a single SDL event: one function yields what the program should hear,
// another what the window does by itself, and both ignore key downs marked as repeats. The third
// clears a false repeat mark, so it has to run before the other two or a real second press is
// dropped. No state is kept here; the caller remembers the last press.
std::optional<WindowEvent> window_event_from(const SDL_Event& event) {
  if (event.type == SDL_QUIT) return WindowEvent{WindowEventKind::Quit};
  if (event.type == SDL_RENDER_TARGETS_RESET)
    return WindowEvent{WindowEventKind::RenderTargetsReset};
  if (event.type == SDL_RENDER_DEVICE_RESET) return WindowEvent{WindowEventKind::RenderDeviceReset};
  // The picture keys, each press once (not its repeats). They are not in the key table, so the
  // toy's own input never sees them.
  if (event.type == SDL_KEYDOWN && event.key.repeat == 0 &&
      (event.key.keysym.sym == SDLK_PRINTSCREEN || event.key.keysym.sym == SDLK_F12)) {
    return WindowEvent{WindowEventKind::PictureRequested};
  }
  if (event.type != SDL_WINDOWEVENT) return std::nullopt;
  switch (event.window.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      return WindowEvent{WindowEventKind::FocusGained};
    case SDL_WINDOWEVENT_FOCUS_LOST:
      return WindowEvent{WindowEventKind::FocusLost};
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      // data1 and data2 are the new width and height. SDL's separate RESIZED event follows this
      // one for outside resizes and falls to the default, so a resize is reported once.
      return WindowEvent{WindowEventKind::Resized, event.window.data1, event.window.data2};
    case SDL_WINDOWEVENT_EXPOSED:
      return WindowEvent{WindowEventKind::Exposed};
    case SDL_WINDOWEVENT_MINIMIZED:
      return WindowEvent{WindowEventKind::Minimized};
    case SDL_WINDOWEVENT_RESTORED:
      return WindowEvent{WindowEventKind::Restored};
    case SDL_WINDOWEVENT_MOVED:
      return WindowEvent{WindowEventKind::Moved};
    case SDL_WINDOWEVENT_CLOSE:
      return WindowEvent{WindowEventKind::Quit};
    default:
      return std::nullopt;
  }
}

std::optional<WindowCommand> window_command_from(const SDL_Event& event) {
  if (event.type != SDL_KEYDOWN || event.key.repeat != 0) return std::nullopt;
  const SDL_Keycode key = event.key.keysym.sym;
  const Uint16 modifiers = event.key.keysym.mod;
  const bool control = (modifiers & KMOD_CTRL) != 0;
  const bool alt = (modifiers & KMOD_ALT) != 0;
  // Tested before the Ctrl filter below, so these keys work whatever other modifiers are held.
  if (key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER))) {
    return WindowCommand::ToggleFullscreen;
  }
  if (key == SDLK_ESCAPE && !control && !alt) return WindowCommand::LeaveFullscreen;
  // Ctrl+Alt is turned away because Windows reports AltGr as both, and typing a character must not
  // rescale or quit.
  if (!control || alt) return std::nullopt;
  // The keycode names the key's unshifted symbol: Ctrl+Shift+= is still SDLK_EQUALS.
  if (key == SDLK_EQUALS || key == SDLK_PLUS || key == SDLK_KP_PLUS) return WindowCommand::ScaleUp;
  if (key == SDLK_MINUS || key == SDLK_KP_MINUS) return WindowCommand::ScaleDown;
  if (key == SDLK_0 || key == SDLK_KP_0) return WindowCommand::ResetScale;
  if (key == SDLK_q) return WindowCommand::Quit;
  return std::nullopt;
}

SDL_Event as_pressed(const SDL_Event& event, std::optional<WindowKeyPress> last) {
  SDL_Event pressed = event;
  // The unsigned difference survives the timestamp's wrap: a press at 4294967290 and one at 10 are
  // 16 ms apart. A gap of 49 clears the mark, 50 keeps it; without a last press, or with another
  // key, it stays.
  if (event.type == SDL_KEYDOWN && event.key.repeat != 0 && last &&
      last->key == event.key.keysym.sym &&
      event.key.timestamp - last->milliseconds < kSoonestKeyRepeatMilliseconds) {
    pressed.key.repeat = 0;
  }
  return pressed;
}

}  // namespace zarvel
