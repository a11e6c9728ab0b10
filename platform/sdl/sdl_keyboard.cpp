// The keyboard through SDL: SDL's keyboard state, which the application's event pump keeps
// current, translated key by key into virtual-key codes by the key's meaning in the layout.
#include <SDL.h>

#include "platform/sdl/sdl_input_devices.h"
#include "platform/sdl/sdl_virtual_keys.h"

namespace zarvel {
namespace {

class SdlKeyboard : public KeyboardDevice {
 public:
  bool open() override { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

  void read(VirtualKeyFlags& down_by_virtual_key) override {
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    for (int scancode = 0; scancode < count; ++scancode) {
      if (state[scancode] == 0) continue;
      const SDL_Keycode keycode = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
      if (const std::uint8_t virtual_key = virtual_key_from_sdl_keycode(keycode);
          virtual_key != 0) {
        down_by_virtual_key[virtual_key] = true;
      }
    }
  }
};

}  // namespace

std::unique_ptr<KeyboardDevice> make_sdl_keyboard() { return std::make_unique<SdlKeyboard>(); }

}  // namespace zarvel
