// The animation-frame loop, on emscripten's main loop.
#include "platform/web/web_main_loop.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdlib>

namespace zarvel {
namespace {

void run_one_turn(void* argument) {
  MessageLoop& loop = *static_cast<MessageLoop*>(argument);
  if (!loop.ended()) loop.turn();
  if (!loop.ended()) return;
  emscripten_cancel_main_loop();
  // The page's onExit learns the code; the canvas keeps the last frame.
  emscripten_force_exit(loop.finish());
}

// A page that goes behind (hidden, or its window's focus lost) gets no animation frames while
// hidden, so the turn that learns it and mutes the sound runs at once, not when the page comes
// back. SDL's own handlers, registered before these, have queued its events by then. The run's
// end, should this turn reach it, is left to the next animation frame.
EM_BOOL turn_on_leaving(void* argument) {
  MessageLoop& loop = *static_cast<MessageLoop*>(argument);
  if (!loop.ended()) loop.turn();
  return EM_FALSE;
}

EM_BOOL on_visibility_change(int, const EmscriptenVisibilityChangeEvent* event, void* argument) {
  return event->hidden ? turn_on_leaving(argument) : EM_FALSE;
}

EM_BOOL on_blur(int, const EmscriptenFocusEvent*, void* argument) {
  return turn_on_leaving(argument);
}

}  // namespace

void run_in_animation_frames(MessageLoop& loop) {
  emscripten_set_visibilitychange_callback(&loop, EM_FALSE, on_visibility_change);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &loop, EM_FALSE, on_blur);
  // The first turn at once, as the desktop's loop starts: its frame reaches the canvas now,
  // not an animation frame later (the browser shows it with its next refresh either way). An
  // end it reaches is left to the first animation frame's turn.
  if (!loop.ended()) loop.turn();
  // A frame rate of 0 is the browser's own (requestAnimationFrame); simulating an endless loop
  // leaves main() here, by a JavaScript exception, instead of returning.
  emscripten_set_main_loop_arg(run_one_turn, &loop, 0, 1);
  std::abort();  // not reached: the call above never returns
}

}  // namespace zarvel
