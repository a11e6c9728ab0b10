// The page's keyboard: SDL's keyboard, joined by the canvas's primary button as Space.
#include "platform/web/web_keyboard.h"

#include <SDL.h>

#include "platform/sdl/sdl_input_devices.h"

namespace zarvel {
namespace {

class WebKeyboard final : public KeyboardDevice {
 public:
  WebKeyboard() : keys_(make_sdl_keyboard()) {}

  bool open() override { return keys_->open(); }

  void read(VirtualKeyFlags& down_by_virtual_key) override {
    keys_->read(down_by_virtual_key);
    // SDL's mouse state, which its event pump keeps current like the keyboard's: the button
    // goes down on the canvas and up anywhere on the page.
    if ((SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK) != 0) {
      down_by_virtual_key[virtual_key::kSpace] = true;
    }
  }

 private:
  std::unique_ptr<KeyboardDevice> keys_;
};

}  // namespace

std::unique_ptr<KeyboardDevice> make_web_keyboard() { return std::make_unique<WebKeyboard>(); }

}  // namespace zarvel
