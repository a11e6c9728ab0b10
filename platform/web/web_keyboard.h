// The keyboard in a browser page: SDL's keyboard state as on the desktop, and a press of the
// canvas (the primary mouse button, or a finger, which SDL turns into that button) as Space, so
// that a page on a telephone can play too. The press that starts the page's sound (browsers
// start Web Audio only on a key, click or touch) is then always a press of the program's.
#pragma once

#include <memory>

#include "platform/keyboard_device.h"

namespace zarvel {

std::unique_ptr<KeyboardDevice> make_web_keyboard();

}  // namespace zarvel
