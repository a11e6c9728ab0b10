// The joystick through SDL's raw joystick API: opened once by position among the joysticks
// attached at that moment, polled at every read.
#include <SDL.h>

#include "platform/sdl/sdl_input_devices.h"

namespace zarvel {
namespace {

// SDL's axis values run from -32768 to 32767 whatever the hardware.
constexpr std::int32_t kSdlAxisMinimum = -32768;
constexpr std::int32_t kSdlAxisMaximum = 32767;
constexpr int kButtonCount = 32;

class SdlJoystick : public JoystickDevice {
 public:
  ~SdlJoystick() override {
    // After SDL_Quit the joystick is already closed by SDL and must not be touched again.
    if (subsystem_started_ && SDL_WasInit(SDL_INIT_JOYSTICK) != 0) {
      if (joystick_ != nullptr) SDL_JoystickClose(joystick_);
      SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
  }

  bool open(std::int32_t position) override {
    if (opened_) return false;
    opened_ = true;
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return false;
    subsystem_started_ = true;
    if (position < 0 || position >= SDL_NumJoysticks()) return false;
    joystick_ = SDL_JoystickOpen(position);
    if (joystick_ == nullptr) return false;
    axis_count_ = SDL_JoystickNumAxes(joystick_);
    button_count_ = SDL_JoystickNumButtons(joystick_);
    return true;
  }

  bool read(JoystickReading& reading) override {
    if (joystick_ == nullptr) return false;
    // Polling ourselves, so each read sees the joystick as it is now, not as of the last event
    // pump.
    SDL_JoystickUpdate();
    if (SDL_JoystickGetAttached(joystick_) != SDL_TRUE) return false;

    JoystickReading now;
    read_axis(0, now.x);
    read_axis(1, now.y);
    read_axis(2, now.z);
    for (int button = 0; button < kButtonCount && button < button_count_; ++button) {
      if (SDL_JoystickGetButton(joystick_, button) != 0) now.buttons |= 1u << button;
    }
    reading = now;
    return true;
  }

 private:
  // An axis the joystick lacks stays at its default: no travel, which reads as centred.
  void read_axis(int index, JoystickAxis& axis) const {
    if (index >= axis_count_) return;
    axis.minimum = kSdlAxisMinimum;
    axis.maximum = kSdlAxisMaximum;
    axis.value = SDL_JoystickGetAxis(joystick_, index);
  }

  bool opened_ = false;
  bool subsystem_started_ = false;
  SDL_Joystick* joystick_ = nullptr;
  int axis_count_ = 0;
  int button_count_ = 0;
};

}  // namespace

std::unique_ptr<JoystickDevice> make_sdl_joystick() { return std::make_unique<SdlJoystick>(); }

}  // namespace zarvel
