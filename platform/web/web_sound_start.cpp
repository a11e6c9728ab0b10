// Web Audio's context: the page's own, and its start on a finger's lift.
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

// SDL makes a context only where Module['SDL2'].audioContext is not set yet; where it makes one
// it also hands it to emscripten's autoResumeAudioContext, which this does for the page's.
void use_the_pages_audio_context() {
  EM_ASM({
    var context = window['zarvelAudioContext'];
    if (!context) return;
    if (!Module['SDL2']) Module['SDL2'] = {};
    var sdl = Module['SDL2'];
    if (sdl.audioContext) return;
    sdl.audioContext = context;
    autoResumeAudioContext(context);
  });
}

void start_sound_on_finger_lift() {
  emscripten_set_touchend_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, on_touch_end);
}

}  // namespace zarvel
