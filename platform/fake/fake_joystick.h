// A joystick for tests: the test decides how many joysticks are attached, plugs them in and pulls
// them out at any time, moves the axes within a raw range of its choosing, holds buttons down and
// makes reads fail. Opens and reads are counted, so a test can see that the joystick is opened
// once.
#pragma once

#include <cstdint>

#include "platform/joystick_device.h"

namespace zarvel {

class FakeJoystick : public JoystickDevice {
 public:
  enum class Axis { X, Y, Z };
  enum class ReadOutcome { Succeeds, Fails };

  // `attached`: how many joysticks are attached at start. A read while none is attached at the
  // opened position fails, as a pulled-out joystick's does. Every axis starts centred on the raw
  // range given.
  explicit FakeJoystick(int attached = 1, std::int32_t raw_minimum = 0,
                        std::int32_t raw_maximum = 65535);

  void set_attached(int attached) { attached_ = attached; }
  void set_open_fails() { open_fails_ = true; }
  void set_read_outcome(ReadOutcome outcome) { read_outcome_ = outcome; }

  // Raw values, as the device would report them.
  void set_axis(Axis axis, std::int32_t raw_value);
  // The value at this fraction of the travel from the centre (-1: the minimum, +1: the maximum),
  // rounded to the nearest raw value.
  void push_axis(Axis axis, double fraction_of_travel);
  void centre_axes();

  // Buttons counted from 1, as on the joystick's labels (1 to 32).
  void press_button(int button_number);
  void release_button(int button_number);

  int open_count() const { return open_count_; }
  std::int32_t opened_position() const { return opened_position_; }
  int read_count() const { return read_count_; }

  bool open(std::int32_t position) override;
  bool read(JoystickReading& reading) override;

 private:
  JoystickAxis& axis_of(Axis axis);

  int attached_;
  bool open_fails_ = false;
  ReadOutcome read_outcome_ = ReadOutcome::Succeeds;
  JoystickReading state_;
  int open_count_ = 0;
  std::int32_t opened_position_ = -1;
  int read_count_ = 0;
};

}  // namespace zarvel
