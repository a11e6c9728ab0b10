// The SDL joystick with SDL's own virtual joystick: its buttons and axes read as SDL's raw values
// (the dead zone is the input component's, tested on the fake joystick), button 1 reaches the
// input component, a joystick attached after start is read, and one pulled out reads as at rest,
// its held button released.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "input/dx_input.h"
#include "platform/sdl/sdl_input_devices.h"
#include "tests/support/stored_settings.h"

namespace zarvel {
namespace {

// Drives the SDL joystick device through a virtual joystick, so no hardware is needed. The fixture
// keeps its own SDL handle to set buttons and axes, while the device under test opens the same
// joystick by index. Some tests read the device directly; others hand it to a TDXInput, call
// loaded() and then Update(), and look at States. The window counts as in front throughout, so
// focus plays no part in the results.
class AlwaysInFront : public ForegroundWindow {
 public:
  bool main_window_in_front() const override { return true; }
};

class SdlJoystickTest : public testing::Test {
 public:
  void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError(); }

  void TearDown() override {
    detach();
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  }

  // A virtual joystick with three axes and 32 buttons, and the test's own handle to move it.
  int attach_virtual_joystick() {
    index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 3, 32, 0);
    // EXPECT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_GE(index_, 0) << SDL_GetError();
    handle_ = SDL_JoystickOpen(index_);
    EXPECT_NE(handle_, nullptr) << SDL_GetError();
    return index_;
  }

  void set_button(int sdl_button, bool down) {
    ASSERT_EQ(SDL_JoystickSetVirtualButton(handle_, sdl_button, down ? 1 : 0), 0);
  }
  // A fraction of the travel from the centre: -1 is -32768, +1 is 32767.
  void push_axis(int axis, double travel) {
    // Sint16 has one more step below zero than above, hence two factors. The cast truncates toward
    // zero: -0.51 gives -16711 and 0.49 gives 16055.
    const double value = travel < 0 ? travel * 32768.0 : travel * 32767.0;
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(handle_, axis, static_cast<Sint16>(value)), 0);
  }

  std::vector<StoredProperty> properties_with_id(int id) {
    return {testing_support::integer_setting("Joystick.ID", id)};
  }

  // A new virtual joystick with button 1 down; the one before is detached first.
  void attach_held() {
    detach();
    attach_virtual_joystick();
    set_button(0, true);
  }

  void detach() {
    if (handle_ != nullptr) SDL_JoystickClose(handle_);
    handle_ = nullptr;
    if (index_ >= 0) {
      EXPECT_EQ(SDL_JoystickDetachVirtual(index_), 0) << SDL_GetError();
    }
    index_ = -1;
  }

 protected:
  int index_ = -1;
  SDL_Joystick* handle_ = nullptr;
  AlwaysInFront foreground_;
};

TEST_F(SdlJoystickTest, ButtonsAndAxesAsRead) {
  const int index = attach_virtual_joystick();
  const auto device = make_sdl_joystick();
  ASSERT_TRUE(device->open(index));

  set_button(0, true);
  set_button(31, true);
  ASSERT_NO_FATAL_FAILURE(push_axis(0, -1.0));
  ASSERT_NO_FATAL_FAILURE(push_axis(1, 1.0));
  ASSERT_NO_FATAL_FAILURE(push_axis(2, 0.5));
  JoystickReading reading;
  ASSERT_TRUE(device->read(reading));
  EXPECT_EQ(reading.buttons, 0x80000001u);
  EXPECT_EQ(reading.x.value, -32768);
  EXPECT_EQ(reading.x.minimum, -32768);
  EXPECT_EQ(reading.x.maximum, 32767);
  EXPECT_EQ(reading.y.value, 32767);
  EXPECT_EQ(reading.z.value, 16383);
  EXPECT_EQ(reading.z.minimum, -32768);
  EXPECT_EQ(reading.z.maximum, 32767);

  set_button(0, false);
  ASSERT_TRUE(device->read(reading));
  EXPECT_EQ(reading.buttons, 0x80000000u);
}

TEST_F(SdlJoystickTest, ButtonOneIsOnePressOfButton1) {
  const int index = attach_virtual_joystick();
  const auto device = make_sdl_joystick();
  // Declared after the device, so it is destroyed first and its raw pointer never dangles.
  TDXInput input(properties_with_id(index), nullptr, device.get(), foreground_);
  input.loaded();
  ASSERT_TRUE(input.Joystick.ready());

  std::string presses;
  for (const bool down : {true, true, true, false, true}) {
    set_button(0, down);
    input.Update();
    presses += input.States.contains(InputState::Button1) ? '1' : '0';
    // Taking the state out each round tells a new press from a held button: if holding set it
    // again, the result would be 11101.
    input.States.remove(InputState::Button1);
  }
  EXPECT_EQ(presses, "10001");
}

// Presses of Button1 the frame step would find at each of these updates, with the joystick
// changed before each: 'a' attaches a virtual joystick with button 1 held, 'd' detaches it, '.'
// changes nothing.
std::string presses_across_plugging(SdlJoystickTest& test, TDXInput& input, const char* script) {
  std::string presses;
  for (const char* change = script; *change != '\0'; ++change) {
    if (*change == 'a') {
      test.attach_held();
    } else if (*change == 'd') {
      test.detach();
    }
    input.Update();
    presses += input.States.contains(InputState::Button1) ? '1' : '0';
    input.States.remove(InputState::Button1);
  }
  return presses;
}

TEST_F(SdlJoystickTest, JoystickAttachedAfterStartIsReadAndOneDetachedWhileHeldIsReleased) {
  const auto device = make_sdl_joystick();
  TDXInput input(properties_with_id(0), nullptr, device.get(), foreground_);
  input.loaded();
  ASSERT_TRUE(input.Joystick.ready());
  EXPECT_EQ(presses_across_plugging(*this, input, "..a..d..a.d"), "00100000100");
}

TEST_F(SdlJoystickTest, JoystickPulledOutReadsAsAtRest) {
  const int index = attach_virtual_joystick();
  const auto device = make_sdl_joystick();
  TDXInput input(properties_with_id(index), nullptr, device.get(), foreground_);
  input.loaded();
  set_button(0, true);
  input.Update();
  EXPECT_TRUE(input.States.contains(InputState::Button1));

  detach();
  JoystickReading reading;
  EXPECT_FALSE(device->read(reading));
  input.Update();
  EXPECT_TRUE(input.States.empty());
}

}  // namespace
}  // namespace zarvel
