// The one table from SDL's keys to virtual-key codes. No SDL header here; a keycode is
// SDL's SDL_Keycode, a signed 32-bit number.
#pragma once

#include <cstdint>

namespace zarvel {

// The virtual-key code of a key by its SDL keycode, that is by what the key means in the user's
// layout; 0 for a key the table does not know.
std::uint8_t virtual_key_from_sdl_keycode(std::int32_t keycode);

}  // namespace zarvel
