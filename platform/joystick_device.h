// Who calls: the input component's joystick (input/dx_input). open() once, when the main window's
// definition has been loaded; read() at every update of the component after a successful open.
// The device reports raw values with their raw range; scaling to the stored range and the dead
// zone are the component's business, so every platform gives the same states.
#pragma once

#include <cstdint>

namespace zarvel {

// One axis as the device has it. An axis the joystick does not have has minimum == maximum and
// counts as centred.
struct JoystickAxis {
  std::int32_t value = 0;
  std::int32_t minimum = 0;
  std::int32_t maximum = 0;
};

struct JoystickReading {
  JoystickAxis x;  // less than the centre: pushed left
  JoystickAxis y;  // less than the centre: pushed forward (up)
  JoystickAxis z;
  std::uint32_t buttons = 0;  // bit i: button i + 1 is down (buttons 1 to 32)
};

class JoystickDevice {
 public:
  virtual ~JoystickDevice() = default;

  // Starts watching the joysticks, to read the one at this position (0: the first) among those
  // attached at each read: joysticks plugged in later count, and one pulled out gives its place
  // to the next. False: joysticks cannot be watched at all; the caller then has no joystick for
  // the whole run.
  virtual bool open(std::int32_t position) = 0;

  // The joystick's state at this moment. False: there is no joystick at the position now, or the
  // read failed; the caller then treats the joystick as at rest (a button held on a joystick
  // pulled out is released), and the reading is left untouched.
  virtual bool read(JoystickReading& reading) = 0;
};

}  // namespace zarvel
