// Web Audio's start on a finger's lift.
#include "platform/web/web_sound_start.h"

#include <emscripten.h>
#include <emscripten/html5.h>

namespace zarvel {
namespace {

// SDL keeps its context as Module['SDL2'].audioContext. The property is reached here, in the
// program's own JavaScript, and not from the page: Closure Compiler renames it in the program's
// minified script (SDL's code and this alike), so only code minified with SDL's finds it.
EM_BOOL on_touch_end(int, const EmscriptenTouchEvent*, void*) {
  EM_ASM({
    var sdl = Module['SDL2'];
    var sound = sdl && sdl.audioContext;
    if (sound && sound.state === 'suspended') sound.resume();
  });
  return EM_FALSE;  // the lift goes on to SDL's own handlers as before
}

}  // namespace

void start_sound_on_finger_lift() {
  emscripten_set_touchend_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, on_touch_end);
}

}  // namespace zarvel
