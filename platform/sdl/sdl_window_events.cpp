// SDL's window events in the program's terms.
#include "platform/sdl/sdl_window_events.h"

#include <SDL.h>

namespace zarvel {

std::optional<WindowEvent> window_event_from(const SDL_Event& event) {
  if (event.type == SDL_QUIT) return WindowEvent{WindowEventKind::Quit};
  if (event.type == SDL_RENDER_TARGETS_RESET)
    return WindowEvent{WindowEventKind::RenderTargetsReset};
  if (event.type == SDL_RENDER_DEVICE_RESET) return WindowEvent{WindowEventKind::RenderDeviceReset};
  if (event.type != SDL_WINDOWEVENT) return std::nullopt;
  switch (event.window.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      return WindowEvent{WindowEventKind::FocusGained};
    case SDL_WINDOWEVENT_FOCUS_LOST:
      return WindowEvent{WindowEventKind::FocusLost};
    case SDL_WINDOWEVENT_SIZE_CHANGED:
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

}  // namespace zarvel
