// The keyboard and joystick read through SDL2, for the application to hand to the input
// component. No SDL header here: app/ includes this. The application owns SDL_Init and the event
// pump, which keeps SDL's keyboard state current; the joystick initialises SDL's joystick
// subsystem itself when it is opened and releases it when destroyed.
#pragma once

#include <memory>

#include "platform/joystick_device.h"
#include "platform/keyboard_device.h"

namespace zarvel {

// SDL's keyboard state, each key by its meaning in the user's layout: the key labelled Z gives
// 0x5A whatever its place. Ready when SDL's video subsystem is running (it owns the keyboard).
std::unique_ptr<KeyboardDevice> make_sdl_keyboard();

// SDL's raw joystick API: the joystick at the position given to open() among those attached at
// that moment, opened once. Its X, Y and Z are SDL's axes 0, 1 and 2 (-32768 to 32767), its
// buttons SDL's buttons 0 to 31. A joystick attached later is not looked for; one pulled out
// fails every read from then on.
std::unique_ptr<JoystickDevice> make_sdl_joystick();

}  // namespace zarvel
