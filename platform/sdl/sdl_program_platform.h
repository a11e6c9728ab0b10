// What every SDL target's program platform shares: SDL, started first and ended last, and the
// devices made from construction (the clock, the caption's text renderer, SDL_ttf's on the
// target's font finder on the desktops, SDL's sound output and joystick, the keyboard). The
// window, the error box and the folders are the target's (sdl_desktop_program_platform.h for
// the desktop's). No SDL type appears here.
#pragma once

#include <functional>
#include <memory>

#include "platform/program_platform.h"
#include "platform/sdl/sdl_session.h"
#include "platform/text_renderer.h"

namespace zarvel {

class SdlProgramPlatform : public ProgramPlatform {
 public:
  using TextRendererMaker = std::function<std::unique_ptr<TextRenderer>()>;
  using KeyboardMaker = std::unique_ptr<KeyboardDevice> (*)();

  TextRenderer& text_renderer() override { return *text_; }
  const MillisecondClock& clock() const override { return clock_; }
  AudioOutput& audio_output() override { return *audio_; }
  KeyboardDevice* keyboard() override { return keyboard_.get(); }
  JoystickDevice* joystick() override { return joystick_.get(); }

 protected:
  // `sdl` has SDL started. Then, in this order: the text renderer `make_text_renderer` makes
  // (after SDL, since the desktop's font finder starts a thread), SDL's sound output, SDL's
  // joystick, and the keyboard `make_keyboard` makes (none when it is null).
  SdlProgramPlatform(std::unique_ptr<SdlSession> sdl, const TextRendererMaker& make_text_renderer,
                     KeyboardMaker make_keyboard);

 private:
  std::unique_ptr<SdlSession> sdl_;
  SystemClock clock_;
  std::unique_ptr<TextRenderer> text_;
  std::unique_ptr<AudioOutput> audio_;
  std::unique_ptr<JoystickDevice> joystick_;
  std::unique_ptr<KeyboardDevice> keyboard_;
};

}  // namespace zarvel
