// The SDL keyboard: the one key table from SDL keycodes to virtual-key codes, and the keyboard
// device's readiness, which follows SDL's video subsystem.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>

#include "platform/sdl/sdl_input_devices.h"
#include "platform/sdl/sdl_virtual_keys.h"
#include "tests/support/test_names.h"

namespace zarvel {
namespace {

TEST(SdlVirtualKeys, LettersByTheirMeaning) {
  for (int letter = 0; letter < 26; ++letter) {
    EXPECT_EQ(virtual_key_from_sdl_keycode(SDLK_a + letter), 0x41 + letter) << char('a' + letter);
  }
  EXPECT_EQ(virtual_key_from_sdl_keycode(SDLK_z), 0x5A);
}

TEST(SdlVirtualKeys, DigitsAndKeypadDigits) {
  for (int digit = 0; digit < 10; ++digit) {
    EXPECT_EQ(virtual_key_from_sdl_keycode(SDLK_0 + digit), 0x30 + digit) << digit;
  }
  const SDL_Keycode keypad[] = {SDLK_KP_0, SDLK_KP_1, SDLK_KP_2, SDLK_KP_3, SDLK_KP_4,
                                SDLK_KP_5, SDLK_KP_6, SDLK_KP_7, SDLK_KP_8, SDLK_KP_9};
  for (int digit = 0; digit < 10; ++digit) {
    EXPECT_EQ(virtual_key_from_sdl_keycode(keypad[digit]), 0x60 + digit) << "keypad " << digit;
  }
}

TEST(SdlVirtualKeys, FunctionKeys) {
  const SDL_Keycode function_keys[] = {SDLK_F1, SDLK_F2, SDLK_F3, SDLK_F4,  SDLK_F5,  SDLK_F6,
                                       SDLK_F7, SDLK_F8, SDLK_F9, SDLK_F10, SDLK_F11, SDLK_F12};
  for (int index = 0; index < 12; ++index) {
    EXPECT_EQ(virtual_key_from_sdl_keycode(function_keys[index]), 0x70 + index) << "F" << index + 1;
  }
}

struct NamedKey {
  SDL_Keycode keycode;
  int virtual_key;
};

// SDL's name of the key where it has a plain one, else its code; then the code it gives.
void PrintTo(const NamedKey& key, std::ostream* out) {
  const std::string name = SDL_GetKeyName(key.keycode);
  const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == ' ';
  });
  if (plain) {
    *out << name;
  } else {
    *out << "keycode 0x" << std::hex << static_cast<std::uint32_t>(key.keycode);
  }
  *out << " gives 0x" << std::hex << key.virtual_key;
}

class SdlNamedKeys : public testing::TestWithParam<NamedKey> {};

TEST_P(SdlNamedKeys, MapToTheirCode) {
  EXPECT_EQ(virtual_key_from_sdl_keycode(GetParam().keycode), GetParam().virtual_key)
      << SDL_GetKeyName(GetParam().keycode);
}

INSTANTIATE_TEST_SUITE_P(Table, SdlNamedKeys,
                         testing::Values(NamedKey{SDLK_SPACE, 0x20}, NamedKey{SDLK_RETURN, 0x0D},
                                         NamedKey{SDLK_KP_ENTER, 0x0D}, NamedKey{SDLK_LEFT, 0x25},
                                         NamedKey{SDLK_UP, 0x26}, NamedKey{SDLK_RIGHT, 0x27},
                                         NamedKey{SDLK_DOWN, 0x28}, NamedKey{SDLK_ESCAPE, 0x1B},
                                         NamedKey{SDLK_LSHIFT, 0x10}, NamedKey{SDLK_RCTRL, 0x11},
                                         // Keys the table does not know give no code.
                                         NamedKey{SDLK_UNKNOWN, 0}, NamedKey{SDLK_MUTE, 0},
                                         NamedKey{0x20AC, 0}, NamedKey{-1, 0}),
                         testing_support::PrintedTestName());

// The keyboard is SDL's, and SDL has one only while its video subsystem runs.
TEST(SdlKeyboard, ReadyOnlyWithVideo) {
  ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  EXPECT_FALSE(make_sdl_keyboard()->open());

  setenv("SDL_VIDEODRIVER", "dummy", 1);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  const auto keyboard = make_sdl_keyboard();
  EXPECT_TRUE(keyboard->open());
  VirtualKeyFlags flags{};
  keyboard->read(flags);
  for (int key = 0; key < 256; ++key) EXPECT_FALSE(flags[key]) << key;
  // The path the keyboard takes for each down key: its place, then its meaning in the layout
  // (the dummy driver's layout is the default US one), then the table.
  EXPECT_EQ(virtual_key_from_sdl_keycode(SDL_GetKeyFromScancode(SDL_SCANCODE_Z)), 0x5A);
  EXPECT_EQ(virtual_key_from_sdl_keycode(SDL_GetKeyFromScancode(SDL_SCANCODE_SPACE)), 0x20);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
}  // namespace zarvel
