// The test joystick: reports the raw state the test has set.
#include "platform/fake/fake_joystick.h"

#include <cmath>
#include <initializer_list>

namespace zarvel {

FakeJoystick::FakeJoystick(int attached, std::int32_t raw_minimum, std::int32_t raw_maximum)
    : attached_(attached) {
  for (JoystickAxis* axis : {&state_.x, &state_.y, &state_.z}) {
    axis->minimum = raw_minimum;
    axis->maximum = raw_maximum;
  }
  centre_axes();
}

JoystickAxis& FakeJoystick::axis_of(Axis axis) {
  switch (axis) {
    case Axis::X:
      return state_.x;
    case Axis::Y:
      return state_.y;
    case Axis::Z:
      return state_.z;
  }
  return state_.z;
}

void FakeJoystick::set_axis(Axis axis, std::int32_t raw_value) { axis_of(axis).value = raw_value; }

// Working in double keeps the sum and difference of extreme 32-bit limits from overflowing. For 0
// to 65535, centre and half travel are both 32767.5: -1 gives 0, +1 gives 65535, and 0 gives
// 32768, as lround rounds halves away from zero.
void FakeJoystick::push_axis(Axis axis, double fraction_of_travel) {
  JoystickAxis& target = axis_of(axis);
  const double centre = (static_cast<double>(target.minimum) + target.maximum) / 2.0;
  const double half_travel = (static_cast<double>(target.maximum) - target.minimum) / 2.0;
  target.value = static_cast<std::int32_t>(std::lround(centre + fraction_of_travel * half_travel));
}

void FakeJoystick::centre_axes() {
  for (const Axis axis : {Axis::X, Axis::Y, Axis::Z}) push_axis(axis, 0.0);
}

// Button 1 is bit 0 and button 32 is bit 31; a number outside 1 to 32 would make the shift
// undefined.
void FakeJoystick::press_button(int button_number) { state_.buttons |= 1u << (button_number - 1); }

void FakeJoystick::release_button(int button_number) {
  state_.buttons &= ~(1u << (button_number - 1));
}

// A position with no joystick attached still opens; read() fails there until set_attached() raises
// the count above it. A failed open keeps the earlier position.
bool FakeJoystick::open(std::int32_t position) {
  ++open_count_;
  if (open_fails_ || position < 0) return false;
  opened_position_ = position;
  return true;
}

bool FakeJoystick::read(JoystickReading& reading) {
  ++read_count_;
  // A failed read is counted but leaves the caller's `reading` untouched.
  if (read_outcome_ == ReadOutcome::Fails || opened_position_ >= attached_) return false;
  reading = state_;
  return true;
}

}  // namespace zarvel
