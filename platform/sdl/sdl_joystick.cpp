// The joystick through SDL's raw joystick API: every joystick is opened as it arrives and let go
// as it leaves, and a read reports the one at the chosen position among those attached.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "platform/sdl/sdl_input_devices.h"

namespace zarvel {
namespace {

// SDL's axis values run from -32768 to 32767 whatever the hardware.
constexpr std::int32_t kSdlAxisMinimum = -32768;
constexpr std::int32_t kSdlAxisMaximum = 32767;
constexpr int kButtonCount = 32;
// Room kept for this many joysticks, so that a read never allocates; more still work.
constexpr std::size_t kJoysticksExpected = 8;

class SdlJoystick : public JoystickDevice {
 public:
  ~SdlJoystick() override {
    if (watching_) SDL_DelEventWatch(&SdlJoystick::watch_devices, this);
    // After SDL_Quit the joysticks are already closed by SDL and must not be touched again.
    if (subsystem_started_ && SDL_WasInit(SDL_INIT_JOYSTICK) != 0) {
      for (SDL_Joystick* joystick : attached_) SDL_JoystickClose(joystick);
      SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
  }

  bool open(std::int32_t position) override {
    if (opened_ || position < 0) return false;
    opened_ = true;
    position_ = position;
    attached_.reserve(kJoysticksExpected);
    // Watching first, so that no arrival between the start and the first look is missed.
    SDL_AddEventWatch(&SdlJoystick::watch_devices, this);
    watching_ = true;
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return false;
    subsystem_started_ = true;
    devices_changed_.store(true);
    return true;
  }

  bool read(JoystickReading& reading) override {
    if (!subsystem_started_) return false;
    // Polling ourselves, so each read sees the joystick as it is now, not as of the last event
    // pump; the poll also finds joysticks that arrived or left, and SDL tells of them through
    // its device events.
    SDL_JoystickUpdate();
    if (devices_changed_.exchange(false)) follow_devices();

    if (static_cast<std::size_t>(position_) >= attached_.size()) return false;
    SDL_Joystick* const joystick = attached_[static_cast<std::size_t>(position_)];
    if (SDL_JoystickGetAttached(joystick) != SDL_TRUE) return false;

    JoystickReading now;
    read_axis(joystick, 0, now.x);
    read_axis(joystick, 1, now.y);
    read_axis(joystick, 2, now.z);
    const int buttons = std::min(SDL_JoystickNumButtons(joystick), kButtonCount);
    // SDL counts buttons from 0: its button 0 is the joystick's button 1, the fire button.
    for (int button = 0; button < buttons; ++button) {
      if (SDL_JoystickGetButton(joystick, button) != 0) now.buttons |= 1u << button;
    }
    reading = now;
    return true;
  }

 private:
  // Called by SDL for every event it queues, on whichever thread queued it: only notes that the
  // set of joysticks changed, for the next read to act on.
  static int watch_devices(void* self, SDL_Event* event) {
    if (event->type == SDL_JOYDEVICEADDED || event->type == SDL_JOYDEVICEREMOVED) {
      static_cast<SdlJoystick*>(self)->devices_changed_.store(true);
    }
    return 0;
  }

  // Lets go of the joysticks that left and opens those that arrived, after the ones already
  // open, so that a joystick keeps its position while those before it stay.
  void follow_devices() {
    std::erase_if(attached_, [](SDL_Joystick* joystick) {
      if (SDL_JoystickGetAttached(joystick) == SDL_TRUE) return false;
      SDL_JoystickClose(joystick);
      return true;
    });
    const int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index) {
      const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
      const bool open_already = std::any_of(
          attached_.begin(), attached_.end(),
          [id](SDL_Joystick* joystick) { return SDL_JoystickInstanceID(joystick) == id; });
      if (open_already) continue;
      // One that cannot be opened is passed over; it is tried again at the next change.
      if (SDL_Joystick* joystick = SDL_JoystickOpen(index)) attached_.push_back(joystick);
    }
  }

  // An axis the joystick lacks stays at its default: no travel, which reads as centred.
  static void read_axis(SDL_Joystick* joystick, int index, JoystickAxis& axis) {
    if (index >= SDL_JoystickNumAxes(joystick)) return;
    axis.minimum = kSdlAxisMinimum;
    axis.maximum = kSdlAxisMaximum;
    axis.value = SDL_JoystickGetAxis(joystick, index);
  }

  bool opened_ = false;
  bool watching_ = false;
  bool subsystem_started_ = false;
  std::int32_t position_ = 0;
  std::atomic<bool> devices_changed_{false};
  // The joysticks open now, in the order they arrived.
  std::vector<SDL_Joystick*> attached_;
};

}  // namespace

std::unique_ptr<JoystickDevice> make_sdl_joystick() { return std::make_unique<SdlJoystick>(); }

}  // namespace zarvel
