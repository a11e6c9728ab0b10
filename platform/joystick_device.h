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

  // Opens the joystick at this position (0: the first) among those attached now. False: none is
  // there, or it cannot be opened; the caller then has no joystick for the whole run, and a
  // joystick attached later is not looked for.
  virtual bool open(std::int32_t position) = 0;

  // The joystick's state at this moment. False: the read failed (the joystick was pulled out,
  // say); the caller then treats the joystick as at rest, and the reading is left untouched.
  virtual bool read(JoystickReading& reading) = 0;
};

}  // namespace zarvel
