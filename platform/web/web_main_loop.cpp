// The animation-frame loop, on emscripten's main loop.
#include "platform/web/web_main_loop.h"

#include <emscripten.h>

#include <cstdlib>

namespace zarvel {
namespace {

void run_one_turn(void* argument) {
  MessageLoop& loop = *static_cast<MessageLoop*>(argument);
  loop.turn();
  if (!loop.ended()) return;
  emscripten_cancel_main_loop();
  // The page's onExit learns the code; the canvas keeps the last frame.
  emscripten_force_exit(loop.finish());
}

}  // namespace

void run_in_animation_frames(MessageLoop& loop) {
  // A frame rate of 0 is the browser's own (requestAnimationFrame); simulating an endless loop
  // leaves main() here, by a JavaScript exception, instead of returning.
  emscripten_set_main_loop_arg(run_one_turn, &loop, 0, 1);
  std::abort();  // not reached: the call above never returns
}

}  // namespace zarvel
