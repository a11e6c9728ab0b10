// The keyboard and joystick read through SDL2, for each target's program platform to hand to the
// input component. No SDL header here: the program platforms, the browser's keyboard (which
// wraps SDL's) and the SDL layer's tests include this. SDL_Init belongs to the SDL library
// object each program platform makes before these devices (SdlLibrary on the desktop), and the
// window's or event source's polling pumps SDL's events, which keeps SDL's keyboard state
// current; the joystick initialises SDL's joystick subsystem itself when it is opened and
// releases it when destroyed.
#pragma once

#include <memory>

#include "platform/joystick_device.h"
#include "platform/keyboard_device.h"

namespace zarvel {

// SDL's keyboard state, each key by its meaning in the user's layout: the key labelled Z gives
// 0x5A whatever its place. Ready when SDL's video subsystem is running (it owns the keyboard).
std::unique_ptr<KeyboardDevice> make_sdl_keyboard();

// SDL's raw joystick API: every joystick is opened as it arrives and let go as it leaves (SDL's
// device events), and a read gives the one at the position given to open() among those open, in
// the order they arrived. Its X, Y and Z are SDL's axes 0, 1 and 2 (-32768 to 32767), its
// buttons SDL's buttons 0 to 31 (SDL's button 0 is button 1). With no joystick at the position
// a read fails, so a button held on a joystick pulled out counts as released.
std::unique_ptr<JoystickDevice> make_sdl_joystick();

}  // namespace zarvel
