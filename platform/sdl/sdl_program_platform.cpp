// The devices every SDL target's program platform makes.
#include "platform/sdl/sdl_program_platform.h"

#include <utility>

#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_input_devices.h"

namespace zarvel {

// The caller passes the session in ready made, so it precedes every device here. The sound output
// and joystick are only constructed, not opened; a null make_keyboard, as in a headless run, makes
// no keyboard.
SdlProgramPlatform::SdlProgramPlatform(std::unique_ptr<SdlSession> sdl,
                                       const TextRendererMaker& make_text_renderer,
                                       KeyboardMaker make_keyboard)
    : sdl_(std::move(sdl)), text_(make_text_renderer()) {
  audio_ = make_sdl_audio_output();
  joystick_ = make_sdl_joystick();
  if (make_keyboard != nullptr) keyboard_ = make_keyboard();
}

}  // namespace zarvel
