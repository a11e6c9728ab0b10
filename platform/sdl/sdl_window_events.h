// SDL's window events in the program's terms, for the desktop's window and the browser's canvas.
// SDL's event type appears here only as a forward declaration.
#pragma once

#include <optional>

#include "platform/window_event.h"

union SDL_Event;

namespace zarvel {

// The program's event for one of SDL's, or nothing for the events the program does not take.
std::optional<WindowEvent> window_event_from(const SDL_Event& event);

}  // namespace zarvel
